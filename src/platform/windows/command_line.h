// The command tail inside a Windows command line.
#pragma once

#include <stddef.h>

#include "../../status.h"

namespace brimzel::windows {

// The arguments after the program's name, split as Windows programs split
// them (the rules of CommandLineToArgvW: blanks and tabs separate, quotes
// group and are removed, backslashes escape only before a quote), written
// to `out` joined by single blanks, as POSIX hands its arguments over.
// Fails when they do not fit in `capacity` units. `unit` is the system's
// UTF-16 code unit: wchar_t on Windows, char16_t in the tests.
template <typename unit>
[[nodiscard]] status join_arguments_of(const unit* command_line, size_t length, unit* out,
                                       size_t capacity, size_t& size);

}  // namespace brimzel::windows
