// The sizes the chosen backend gives the shared logic, in brimzel::limits:
// file_block_size, command_tail_capacity, is_path_separator and the like.
// Each backend has its own "brimzel_backend/platform_limits.h" in its
// include folder, and the build puts exactly one such folder, the chosen
// backend's, on the core's include path, so no order of folders picks one;
// every part of a program and its tests must see the same one.
#pragma once

#include "brimzel_backend/platform_limits.h"
#include "text.h"

namespace brimzel::limits {

// What the shared logic relies on, whichever backend it is built for.

// The command tail and the fields split from it are text strings.
static_assert(command_tail_capacity > 0 && command_tail_capacity <= max_text_size);

// The name rules split a name into components at '/' on every platform;
// only the backslash is the backend's choice.
static_assert(is_path_separator('/'));

}  // namespace brimzel::limits
