// Sizes the POSIX build gives the shared logic.
#pragma once

#include <stddef.h>

namespace brimzel::limits {

// A system call every 512 bytes triples the run time here; nothing a user can
// see depends on the block size.
inline constexpr size_t file_block_size = 64 * 1024;

// Names are split into components at this byte.
inline constexpr unsigned char path_separator = '/';

}  // namespace brimzel::limits
