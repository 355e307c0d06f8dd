// Names between the program's bytes and Win32's UTF-16: every name the run
// is given came from the command line's conversion to the ANSI code page,
// made without any stand-in character, so each converts back to the
// characters typed.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "../../lead_bytes.h"
#include "../../status.h"
#include "../../text.h"

namespace brimzel::windows {

[[nodiscard]] size_t wide_size(const wchar_t* text);

// Exactly the characters of `text` in the ANSI code page, or a failure: no
// best fit (which makes a fullwidth or accented letter a plain one) and no
// default character (which makes any other one a '?').
[[nodiscard]] status to_code_page(const wchar_t* text, size_t size, uint8_t* out, size_t capacity,
                                  size_t& written);

// The lead bytes of the ANSI code page's two-byte characters; none for a
// code page of one byte a character.
[[nodiscard]] lead_byte_table code_page_lead_bytes();

// The bytes `size` units of `text` take in the ANSI code page.
[[nodiscard]] status code_page_size(const wchar_t* text, size_t size, size_t& bytes);

// `name` in UTF-16, terminated, in `out`'s `capacity` units; an empty name
// or one with a NUL in it is refused.
[[nodiscard]] status widen(text_view name, wchar_t* out, size_t capacity);

}  // namespace brimzel::windows
