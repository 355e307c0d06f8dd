// The command lines that ask about the program instead of naming a file:
// the usage and the version, each in its backend's spelling.
#pragma once

#include "platform/platform.h"

namespace brimzel {

// When `tail`, but for blanks before and after it (and what follows a CR or
// a NUL, as the fields have it), is the backend's usage or version request,
// writes the answer to the console and returns true; otherwise writes
// nothing and returns false, and the tail is a run's like any other.
[[nodiscard]] bool answer_help_request(platform& system, text_view tail);

}  // namespace brimzel
