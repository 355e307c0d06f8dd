// A search and replacement made ready, once a run, for patching lines in
// time linear in their length: the search text's prefix table (Knuth,
// Morris and Pratt), and what the scan knows right after each match.
#pragma once

#include "backend_limits.h"
#include "text.h"

namespace brimzel {

// The longest search text whose matches the pass may find apart (see
// matches_apart): each place is compared with it whole, a chunk at a time.
inline constexpr size_t longest_apart_search = 16;

// Room for the longest search text a command tail can hold.
struct patch_table_storage {
    uint16_t fallback[limits::command_tail_capacity] = {};
};
// Each entry is less than the length of the search text.
static_assert(limits::command_tail_capacity - 1 <= UINT16_MAX);

struct prepared_patch {
    text_view search;
    // fallback[q - 1]: how many bytes of the search text still match when q
    // matched and the next byte does not.
    const uint16_t* fallback = nullptr;
    // The bytes written over each match: the first min(search, replacement).
    text_view patch;
    // After a match at i the bytes i + 1 to i + search.size - 1 are always
    // the same (the patch, then the rest of the search text), so the scan
    // goes on from i + search.size with this many bytes matched, as if it
    // had started again at i + 1.
    size_t matched_after_patch = 0;
    // True when no patch can change a byte: an empty search or patch, a
    // patch equal to the start of the search text, or a search text holding
    // a CR, which no line does.
    bool changes_nothing = true;
    // True when no match can start inside another, before or after a patch:
    // the search text has no end that is also its start, and the window a
    // match leaves (matched_after_patch) holds no start of it. Then every
    // match is one of the text as it stood before any patch, and each may be
    // found and patched on its own. Only for search texts of at most
    // longest_apart_search bytes, so that comparing each place with the
    // whole text stays a few compares a byte.
    bool matches_apart = false;
    // True where matches that lie apart are patched 32 bytes at a time: on
    // x86-64 processors with AVX2, found once, when the patch is prepared.
    bool wide = false;
    // A patch holding a CR would make a CR inside a line, so lines laid out
    // as in the input can no longer be told apart by their CRs.
    bool patch_holds_line_end = false;
};

// `search` must fit in `storage` (a command tail's field always does).
[[nodiscard]] prepared_patch prepare_patch(text_view search, text_view replacement,
                                           patch_table_storage& storage);

}  // namespace brimzel
