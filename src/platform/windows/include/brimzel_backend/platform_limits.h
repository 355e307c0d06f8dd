// Sizes the Windows build gives the shared logic, which reaches them through
// src/backend_limits.h; the build puts this folder on its include path when
// it builds for Windows.
#pragma once

#include <stddef.h>

namespace brimzel::limits {

// As on POSIX: a system call every 512 bytes costs time and shows nothing.
inline constexpr size_t file_block_size = 64 * 1024;

// A Windows command line holds at most 32,767 characters.
inline constexpr size_t command_tail_capacity = 32767;

// Windows takes either slash between the components of a path.
[[nodiscard]] constexpr bool is_path_separator(unsigned char byte) {
    return byte == '\\' || byte == '/';
}

// The ANSI code page may have two-byte characters: the Windows layer hands
// over the table of their lead bytes with the command tail.
inline constexpr bool has_lead_bytes = true;

// The longest copy command the run builds, and the bytes of a name it
// cannot carry: none, since Windows' own file copy makes the copy and no
// command interpreter reads the command.
inline constexpr size_t max_copy_command_size = 124;
[[nodiscard]] constexpr bool copy_command_cannot_carry(unsigned char) { return false; }

// The checksum of what a run writes is kept in four lanes, which a wide
// processor adds at once.
inline constexpr size_t digest_lanes = 4;

// A copy made after the delete is checked by reading it back against the
// checksum of what the run wrote.
inline constexpr bool copy_checked_by_size = false;

}  // namespace brimzel::limits
