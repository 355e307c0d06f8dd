// Pure helpers of the POSIX layer for the DOS view of names and paths.
#pragma once

#include <stddef.h>

#include "../../status.h"
#include "../../text.h"

namespace brimzel::posix {

// The arguments after the program's name joined with single blanks: the
// command tail a DOS program would have been handed. Fails when it does not
// fit in `storage`.
[[nodiscard]] status join_arguments(int count, const char* const* arguments, byte_span storage,
                                    text_view& tail);

// The size of the full path of `name` seen from `directory` (an absolute
// path), with `.` and `..` resolved and repeated separators dropped.
[[nodiscard]] size_t full_path_size(text_view directory, text_view name);

// Equal when the letters a to z are compared without case; any other byte
// must match exactly.
[[nodiscard]] bool equal_ignoring_case(text_view a, text_view b);

}  // namespace brimzel::posix
