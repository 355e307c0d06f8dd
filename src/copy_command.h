// The command that puts the patched text back: "copy temp.tf_ NAME >nul".
#pragma once

#include "platform/platform.h"

namespace brimzel {

// The longest command the command interpreter takes.
inline constexpr size_t max_copy_command_size = 124;

struct copy_command_storage {
    uint8_t bytes[max_copy_command_size] = {};
};

// Fails when the command would be longer than max_copy_command_size, or when
// a command interpreter could read the destination as something else.
[[nodiscard]] status build_copy_command(text_view source, text_view destination,
                                        copy_command_storage& storage, copy_command& command);

}  // namespace brimzel
