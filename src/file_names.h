// The rules a file name must meet before any file is opened by it.
#pragma once

#include "text.h"

namespace brimzel {

// The longest full path a named file may have.
inline constexpr size_t max_full_path_size = 129;

// False for an empty name, a wildcard, a byte below 0x20, any of "+,:;<=>[]|
// (but a drive letter's colon in second place), or a component with a second
// dot; the components `.` and `..` are the current and parent directory.
[[nodiscard]] bool is_valid_file_name(text_view name);

}  // namespace brimzel
