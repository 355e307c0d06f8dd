// The command that puts the patched text back: "copy temp.tf_ NAME >nul".
#pragma once

#include "backend_limits.h"
#include "platform/platform.h"

namespace brimzel {

// The longest copy command a run may build: 124 bytes, or less where the
// backend hands it to a command interpreter that takes less (DOS).
inline constexpr size_t longest_copy_command = 124;
inline constexpr size_t max_copy_command_size = limits::max_copy_command_size;
static_assert(max_copy_command_size <= longest_copy_command);

struct copy_command_storage {
    uint8_t bytes[max_copy_command_size] = {};
};

// Fails when the command would be longer than max_copy_command_size, or when
// the destination holds a byte the backend's copy cannot carry.
[[nodiscard]] status build_copy_command(text_view source, text_view destination,
                                        copy_command_storage& storage, copy_command& command);

}  // namespace brimzel
