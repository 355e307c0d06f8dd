// The DOS attributes a file is judged by, and the read-only mark.
#pragma once

#include <stdint.h>
#include <windows.h>

#include "../../status.h"

namespace brimzel::windows {

// What no file that DOS finds as a normal one carries; a reparse point is
// a link or a junction, which is never followed.
inline constexpr DWORD not_a_normal_file = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                           FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY |
                                           FILE_ATTRIBUTE_REPARSE_POINT;
inline constexpr DWORD not_a_plain_file = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;

// The attributes a copy can be given; the rest are the file system's.
inline constexpr DWORD copied_attributes =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_TEMPORARY;

// Sets or clears the read-only attribute of the existing file `name` and
// leaves the others as they were; fails where the mark does not hold once
// set (a network share's server may take the change and keep none of it).
[[nodiscard]] status mark_read_only(const wchar_t* name, bool read_only);

// The size the directory entry of `name` gives, refused for a directory or
// a reparse point.
[[nodiscard]] status entry_size(const wchar_t* name, uint64_t& size);

}  // namespace brimzel::windows
