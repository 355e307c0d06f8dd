// What `brimzel --help` and `brimzel --version` print on Windows.
#pragma once

#include "text.h"

namespace brimzel::help_texts {

inline constexpr text_constant usage_request{"--help"};
inline constexpr text_constant version_request{"--version"};
// Every line, the last included, carries its own CR LF, so the text needs no line_end after it.
inline constexpr text_constant usage{
    "Usage: brimzel FILE SEARCH REPLACEMENT\r\n"
    "Overwrites each SEARCH in the CR LF lines of the DOS text file FILE with\r\n"
    "REPLACEMENT, in place, never changing a line's length.\r\n"
    "The manual: README.TXT, beside brimzel.exe in its zip\r\n"};
// The trailing space belongs to the text, so what follows needs no separator.
inline constexpr text_constant version_prefix{"brimzel "};
inline constexpr text_constant line_end{"\r\n"};

}  // namespace brimzel::help_texts
