// Sizes the POSIX build gives the shared logic, which reaches them through
// src/backend_limits.h; the build puts this folder on its include path when
// it builds for POSIX.
#pragma once

#include <stddef.h>

namespace brimzel::limits {

// A system call every 512 bytes triples the run time here; nothing a user can
// see depends on the block size.
inline constexpr size_t file_block_size = 256 * 1024;

// The longest command tail the program is handed: a text string.
inline constexpr size_t command_tail_capacity = 32767;

// Names are split into components at these bytes.
[[nodiscard]] constexpr bool is_path_separator(unsigned char byte) { return byte == '/'; }

// Every byte is a character of its own: names and fields are bytes as given,
// and the table of lead bytes holds none.
inline constexpr bool has_lead_bytes = false;

// The longest copy command the run builds, and the bytes of a name it
// cannot carry: none, since the program makes the copy itself and no shell
// reads the command.
inline constexpr size_t max_copy_command_size = 124;
[[nodiscard]] constexpr bool copy_command_cannot_carry(unsigned char) { return false; }

// The checksum of what a run writes is kept in four lanes, which a wide
// processor adds at once.
inline constexpr size_t digest_lanes = 4;

// A copy made after the delete is checked by reading it back against the
// checksum of what the run wrote.
inline constexpr bool copy_checked_by_size = false;

}  // namespace brimzel::limits
