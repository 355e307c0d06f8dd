// The locks that make runs on one file take turns, from whatever current
// directories they start.
#pragma once

#include <stddef.h>
#include <sys/stat.h>

#include "../../status.h"

namespace brimzel::posix {

// What one run holds: a lock for each of the directories it works in, or -1.
struct run_claim {
    int locks[2] = {-1, -1};
    // The lock on the current directory is a record lock on a "temp.tf_"
    // that the claim itself created.
    bool created_temporary = false;

    // Whether any lock at all was had: without one, nothing keeps another
    // run from the same "temp.tf_".
    [[nodiscard]] bool holds_any() const { return locks[0] >= 0 || locks[1] >= 0; }

    // Whether `file` is the "temp.tf_" the claim itself created and holds.
    [[nodiscard]] bool made(const struct stat& file) const;
};

// Locks the current directory, which holds "temp.tf_", and the directory of
// `named_path` (none: nullptr), each once, in the order of their device and
// inode numbers, so that two runs never wait for each other. A directory
// that cannot be locked is passed over, and the run goes on without its
// lock; where only a lock on a file open for writing can be had (as on
// Linux's NFS client), or the current directory cannot be read (mode 0300),
// the current directory's is a record lock on "temp.tf_". Fails only when a
// wait fails.
[[nodiscard]] status take_run_claim(const char* named_path, run_claim& claim);

// Lets the locks go. A "temp.tf_" the claim created that no run has
// written to is deleted with it.
void drop_run_claim(run_claim& claim);

}  // namespace brimzel::posix
