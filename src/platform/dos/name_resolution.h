// Names as DOS takes them: NUL-ended, and resolved to one full path, the
// same for every spelling of a file.
#pragma once

#include "../../status.h"
#include "../../text.h"
#include "dos_platform.h"

namespace brimzel::dos {

[[nodiscard, gnu::noinline]] status to_asciz(text_view name, char (&out)[path_capacity]);

[[nodiscard]] bool same_asciz(const char* a, const char* b);

// The full path without function 60h (see the definition).
[[nodiscard, gnu::noinline]] status build_full_path(text_view name, char (&full)[path_capacity]);

}  // namespace brimzel::dos
