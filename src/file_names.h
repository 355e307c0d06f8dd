// The rules a file name must meet before any file is opened by it.
#pragma once

#include "lead_bytes.h"
#include "text.h"

namespace brimzel {

// The longest full path a named file may have.
inline constexpr size_t max_full_path_size = 129;

// False for an empty name, a wildcard, a byte below 0x20, any of "+,:;<=>[]|
// (but a drive letter's colon in second place), or a component with a second
// dot; the components `.` and `..` are the current and parent directory.
// The second byte of a two-byte character, after one of `lead_bytes`, is
// part of its character and none of these.
[[nodiscard]] bool is_valid_file_name(text_view name, lead_byte_table lead_bytes);

}  // namespace brimzel
