// A file's extended attributes, its access control list among them, taken
// from it before it is deleted and given to the copy that replaces it.
#pragma once

#include <sys/stat.h>

#include "../../status.h"
#include "brimzel_backend/deleted_file.h"

namespace brimzel::posix {

// Read-only to this backend is the owner's write bit clear.
[[nodiscard]] inline bool is_read_only(const struct stat& info) {
    return (info.st_mode & S_IWUSR) == 0;
}

// Every extended attribute the process may read of the file at `path` into
// `deleted`. A file system without them gives none. Fails when they do not
// fit, or cannot be read for another reason: then the file is not deleted.
[[nodiscard]] status record_attributes(const char* path, deleted_file& deleted);

// Gives the newly created copy open at `file` the recorded permissions,
// owner, group and attributes, each where the process may set it, and
// never more access than the deleted file gave: a list inherited from the
// directory is removed when the file had none, and where its own cannot be
// set the owning group keeps only its own entry's bits, not the mask's.
// Fails only when the permission bits cannot be set.
[[nodiscard]] status restore_attributes(int file, const deleted_file& deleted);

}  // namespace brimzel::posix
