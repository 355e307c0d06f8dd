// Finding the file a DOS-style name means on a case-sensitive file system.
#pragma once

#include <stddef.h>

#include "../../status.h"
#include "../../text.h"

namespace brimzel::posix {

// Writes to `path` (NUL-terminated) the real spelling of `name`: each
// component is the directory entry of that exact spelling, else the one entry
// equal to it with a to z compared without case, else left as given. Two or
// more such entries, or a path longer than `capacity`, are a failure.
[[nodiscard]] status resolve_dos_name(text_view name, char* path, size_t capacity);

}  // namespace brimzel::posix
