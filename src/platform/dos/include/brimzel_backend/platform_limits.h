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

// The longest copy command the command interpreter is handed: what a
// child's command tail holds before its CR (126 bytes) leaves after "/C ".
// A longer one is refused before the named file is deleted.
inline constexpr size_t max_copy_command_size = 123;

// Bytes of a valid name that a command interpreter's COPY does not take as
// they stand: FreeCOM expands %NAME% and turns %% into %, while others keep
// both, so no spelling of a percent sign reaches every interpreter
// unchanged; and FreeCOM fails to copy to a name holding an apostrophe
// (SvarCOM and the 1984 COMMAND.COM take it), while COMSPEC may name any of
// them. Such a name is refused before the named file is deleted. The other
// bytes a name may hold, ! # $ & ( ) - @ ^ _ ` { } ~, reach all three.
[[nodiscard]] constexpr bool copy_command_cannot_carry(unsigned char byte) {
    return byte == '%' || byte == '\'';
}

// DOS takes either slash between the components of a path.
[[nodiscard]] constexpr bool is_path_separator(unsigned char byte) {
    return byte == '\\' || byte == '/';
}

// Every byte is a character of its own: the DOS build asks DOS for no table
// of the lead bytes of two-byte characters, and its table holds none.
inline constexpr bool has_lead_bytes = false;

// No checksum of what a run writes, only its count: the copy is checked by
// its size (below), and one lane of 64-bit sums, each a chain of 32-bit
// instructions in the 16-bit code, took a fifth of the pass's time outside
// DOS calls (on SvarDOS) and 548 bytes of the program's one segment.
inline constexpr size_t digest_lanes = 0;

// The interpreter's copy is checked by its size, as its directory entry
// gives it, not read back: reading a megabyte back through DOS made runs
// half as slow again on FreeDOS and SvarDOS, and a copy cut short by a full
// disk or a disk error is a short one.
inline constexpr bool copy_checked_by_size = true;

}  // namespace brimzel::limits
