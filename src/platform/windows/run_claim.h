// The turns that runs on one file take: a mutex for each folder a run works
// in, which every session of the machine shares, and a lock on the current
// folder's "temp.tf_", which reaches whatever shares the folder: another
// machine on a network share, another Wine server.
#pragma once

#include <windows.h>

#include "../../status.h"

namespace brimzel::windows {

// What the run's own handle of "temp.tf_" may do: read the copy, write the
// pass, delete it, and give it its owner's access alone.
inline constexpr DWORD temporary_access =
    GENERIC_READ | GENERIC_WRITE | DELETE | READ_CONTROL | WRITE_DAC;

// What one run holds: the mutexes of its folders, or null, and its own
// handle of "temp.tf_", or INVALID_HANDLE_VALUE.
struct run_claim {
    HANDLE turns[2] = {nullptr, nullptr};
    HANDLE temporary = INVALID_HANDLE_VALUE;
    // "temp.tf_" was made by the claim, and no run has written to it yet.
    bool made_temporary = false;
};

// The mutexes of the current folder and of `named_folder` ("DIR\." or
// "C:."; null for none), each once, in the order of their names, so that no
// two runs wait for each other; then "temp.tf_", held open sharing reads
// only and locked, once no other run holds it. A "temp.tf_" that cannot be
// opened for the lock (read-only, another user's) is waited for while
// another run holds it, and then left to the run's own checks, without a
// lock. Fails only when a wait fails.
[[nodiscard]] status take_run_claim(const wchar_t* named_folder, run_claim& claim);

// Lets everything go; a "temp.tf_" the claim made that no run has written
// to is deleted with it.
void drop_run_claim(run_claim& claim);

// How the run's own handles of a file are told from another file: by its
// volume and its index on that volume.
struct file_identity {
    DWORD volume = 0;
    DWORD index_high = 0;
    DWORD index_low = 0;
    DWORD links = 0;

    [[nodiscard]] bool is_same_file(const file_identity& other) const {
        return volume == other.volume && index_high == other.index_high &&
               index_low == other.index_low;
    }
};

[[nodiscard]] status identify(HANDLE file, file_identity& identity);

// The file `name` stands for now, opened for its attributes only, which no
// sharing refuses; a name being deleted is refused.
[[nodiscard]] status identify_name(const wchar_t* name, file_identity& identity);

}  // namespace brimzel::windows
