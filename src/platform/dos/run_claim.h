// Runs that share a directory take turns where DOS shares files between
// programs that run at once: the 1984 multitasking DOS, and DOS 3.0 and
// later with SHARE loaded (as Windows and DOS multitaskers have it). Each
// directory a run holds has a lock file, "TEMP.TF$", which the run keeps
// open with every other program denied access to it; a second run's open
// fails with a sharing error until the first closes it, however the first
// ends, since DOS closes a program's files when it ends.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace brimzel::dos {

// What one attempt at a directory's lock file came to.
enum class lock_attempt : uint8_t {
    held,         // open, and no other program can open it
    busy,         // another program holds it
    unavailable,  // no lock to be had here: DOS shares nothing, or the
                  // directory cannot hold the file
};

inline constexpr uint32_t no_lock = 0xFFFF;

// True when DOS denies a program what another holds: always on a DOS 2
// kernel, which has no SHARE to ask (the 1984 multitasking DOS shares;
// others refuse the sharing mode, and are then found unavailable); on DOS 3
// and later when SHARE answers its installation check.
[[nodiscard]] bool dos_shares_files(bool dos3);

// One attempt at the lock file `asciz`, created when it is missing.
[[nodiscard]] lock_attempt try_lock_file(const char* asciz, bool dos3, uint32_t& handle);

// Closes a held lock file and deletes it while it holds nothing: a file of
// that name with bytes in it is not one a run made.
void unlock_file(uint32_t handle, const char* asciz);

// A moment's wait between attempts: until DOS's clock moves on.
void pause_between_attempts();

}  // namespace brimzel::dos
