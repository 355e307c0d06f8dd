// Sizes the MS-DOS build gives the shared logic, which reaches them through
// src/backend_limits.h; the build puts this folder on its include path when
// it builds for MS-DOS.
#pragma once

#include <stddef.h>

namespace brimzel::limits {

// Files are read and written through 4 KiB buffers: each INT 21h call
// costs far more than its bytes, so 512-byte ones leave the pass several
// times slower than the copy that follows it.
inline constexpr size_t file_block_size = 4096;

// The command tail at PSP:81h holds at most 127 bytes.
inline constexpr size_t command_tail_capacity = 127;

// DOS takes either slash between the components of a path.
[[nodiscard]] constexpr bool is_path_separator(unsigned char byte) {
    return byte == '\\' || byte == '/';
}

// Every byte is a character of its own: the DOS build asks DOS for no table
// of the lead bytes of two-byte characters.
[[nodiscard]] constexpr bool is_lead_byte(unsigned char) { return false; }

}  // namespace brimzel::limits
