// The command tail inside a Windows command line.
#pragma once

#include "../../text.h"

namespace brimzel::windows {

// What follows the program's name, skipped as Windows skips it: a quoted
// name up to its closing quote, else up to the first blank or tab. Doubled
// and trailing blanks stay as they are.
[[nodiscard]] text_view command_tail_of(text_view command_line);

}  // namespace brimzel::windows
