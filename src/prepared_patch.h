// A search and replacement made ready, once a run, for patching lines in
// time linear in their length: the search text's prefix table (Knuth,
// Morris and Pratt), what the scan knows right after each match, and the
// one scan that patches every line.
#pragma once

#include "backend_limits.h"
#include "scan_blocks.h"
#include "text.h"

namespace brimzel {

// The longest search text whose matches the pass may find apart (see
// patch_scan::apart_narrow): each place is compared with it whole, a chunk
// at a time.
inline constexpr size_t longest_apart_search = 16;

// The scan that patches every line of a run, chosen once, by prepare_patch.
enum class patch_scan : uint8_t {
    // No overwrite can change a byte: an empty search or overwrite, an
    // overwrite equal to the start of the search text, or a search text
    // holding a CR, which no line does.
    nothing,
    // A skip, a block at a time, to where the search text's first and last
    // bytes both fit, and the prefix table byte by byte from there: right
    // for every search text.
    prefix_table,
#if BRIMZEL_VECTOR_BLOCKS
    // No match can start inside another, before or after an overwrite: the
    // search text has no end that is also its start, and the window a match
    // leaves (matched_after_overwrite) holds no start of it. Then every
    // match is one of the text as it stood before any overwrite, and each
    // may be found and patched on its own: every place of a 16-byte chunk
    // is compared with the whole search text at once. Only for search texts
    // of at most longest_apart_search bytes, so that this stays a few
    // compares a byte.
    apart_narrow,
#if BRIMZEL_WIDE_CHUNKS
    // The same 32 bytes at a time, on processors with AVX2.
    apart_wide,
#endif
#endif
};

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
    text_view overwrite;
    // After a match at i the bytes i + 1 to i + search.size - 1 are always
    // the same (the overwrite, then the rest of the search text), so the
    // scan goes on from i + search.size with this many bytes matched, as if
    // it had started again at i + 1.
    size_t matched_after_overwrite = 0;
    patch_scan scan = patch_scan::nothing;
    // An overwrite holding a CR would make a CR inside a line, so lines laid
    // out as in the input can no longer be told apart by their CRs.
    bool overwrite_holds_line_end = false;
};

// One step of the prefix-table scan: how many bytes of `search` match after
// `matched` of them did and then came `byte`.
[[nodiscard]] inline size_t prefix_step(text_view search, const uint16_t* fallback, size_t matched,
                                        uint8_t byte) {
    while (matched > 0 && byte != search[matched]) matched = fallback[matched - 1];
    if (byte == search[matched]) ++matched;
    return matched;
}

// `search` must fit in `storage` (a command tail's field always does).
[[nodiscard]] prepared_patch prepare_patch(text_view search, text_view replacement,
                                           patch_table_storage& storage);

}  // namespace brimzel
