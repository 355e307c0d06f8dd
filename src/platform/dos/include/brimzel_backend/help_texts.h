// What `BRIMZEL /?` prints on DOS, where switches start with a slash. DOS
// programs take no version request: an empty one is none.
#pragma once

#include "text.h"

namespace brimzel::help_texts {

inline constexpr text_constant usage_request{"/?"};
inline constexpr text_constant version_request{""};
inline constexpr text_constant usage{
    "Usage: BRIMZEL FILE SEARCH REPLACEMENT\r\n"
    "Overwrites each SEARCH in the CR LF lines of the DOS text file FILE with\r\n"
    "REPLACEMENT, in place, never changing a line's length.\r\n"
    "The manual: DOC\\BRIMZEL\\BRIMZEL.TXT, in the package\r\n"};
inline constexpr text_constant version_prefix{"BRIMZEL "};
inline constexpr text_constant line_end{"\r\n"};

}  // namespace brimzel::help_texts
