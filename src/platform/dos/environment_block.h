// The environment block of a DOS program: NUL-ended "NAME=value" entries,
// with an empty entry after the last.
#pragma once

#include "../../text.h"

namespace brimzel::dos {

// The value of the first entry that begins with exactly `prefix` (such as
// "COMSPEC="), or false when there is none.
[[nodiscard]] bool find_environment_entry(text_view block, text_view prefix, text_view& value);

}  // namespace brimzel::dos
