// The command tail of the child that runs the copy command: COMMAND.COM /C
// and the command, as each DOS's COMMAND.COM takes it.
#pragma once

#include <stdint.h>

#include "../platform.h"

namespace brimzel::dos {

// A child's command tail: its length byte, 126 bytes and a CR.
using child_tail = uint8_t[128];

// The tail for `command`, with `destination_full_path`, the destination's
// full path as the program's own builder gives it, in the destination's
// place where that is shorter. `has_full_path_call`: DOS 3 and later. Fails
// when the command is longer than a tail holds.
[[nodiscard]] status build_child_tail(const copy_command& command, bool has_full_path_call,
                                      text_view destination_full_path, child_tail& tail);

}  // namespace brimzel::dos
