// The three fields of a command tail: FILE SEARCH REPLACEMENT.
#pragma once

#include "lead_bytes.h"
#include "text.h"

namespace brimzel {

struct run_fields {
    text_view file_name;
    text_view search_text;
    text_view replacement_text;
    // The code page's lead bytes, by which the name is read.
    lead_byte_table lead_bytes;
};

// Normalises `tail` into `storage` (leading blanks skipped, cut at the first
// CR or NUL, a to z made capitals, but never the second byte of a two-byte
// character) and splits it at its first two blanks. The fields are views
// into `storage`. Never fails: bytes past the end of `storage` are dropped,
// so callers hand a tail no longer than `storage`.
[[nodiscard]] run_fields split_command_tail(text_view tail, byte_span storage,
                                            lead_byte_table lead_bytes);

}  // namespace brimzel
