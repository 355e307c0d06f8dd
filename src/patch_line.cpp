#include "patch_line.h"

#include "byte_scan.h"
#include "line_layout.h"
#include "patch_apart.h"
#include "write_patch.h"

namespace brimzel {
namespace {

// After a match at `start`, when a patched window still matches all but the
// last byte of the search text, every further byte equal to that last byte
// is one more match, one position on. Each such match writes the
// overwrite's first byte at its own start and leaves the rest to the next,
// so a run of them comes to a fill and one overwrite at the end. Returns where the scan
// goes on, with all but one byte matched as before.
[[nodiscard]] size_t patch_run(byte_span line, size_t start, size_t position,
                               const prepared_patch& patch) {
    const uint8_t last = patch.search[patch.search.size - 1];
    size_t end = position;
    while (end < line.size && line.data[end] == last) ++end;
    size_t more = end - position;
    if (more == 0) return position;
    __builtin_memset(line.data + start, patch.overwrite[0], more);
    write_patch(line.data + start + more, patch.overwrite);
    return end;
}

// From a place where the search text's first and last bytes fit, follows
// the prefix table byte by byte, patching each match, until no part of a
// match is left; returns that place, where the next match can start at the
// earliest. Patches land only before it. Over several lines at once, a
// window that starts right after a CR starts at the dropped byte of a line
// end and is no match; the search text holds no CR (else nothing matches),
// so no other window spans two lines.
[[nodiscard]] size_t follow_matches(byte_span line, const prepared_patch& patch,
                                    line_layout layout, size_t candidate) {
    const text_view search = patch.search;
    const uint16_t* fallback = patch.fallback;
    size_t position = candidate + 1;
    size_t matched = 1;
    while (true) {
        if (matched == search.size) {
            size_t start = position - search.size;
            bool after_line_end = layout == line_layout::several_lines && start > 0 &&
                                  line.data[start - 1] == carriage_return;
            if (after_line_end) {
                matched = fallback[matched - 1];
            } else {
                write_patch(line.data + start, patch.overwrite);
                matched = patch.matched_after_overwrite;
                if (matched + 1 == search.size) position = patch_run(line, start, position, patch);
            }
            if (matched == 0) return position;
        }
        if (position == line.size) return position;
        matched = prefix_step(search, fallback, matched, line.data[position++]);
        if (matched == 0) return position;
    }
}

// A skip, a block at a time, to each place where a match may start, and
// the prefix table from there. A function of its own, so that where its
// loops land does not move with the code of the other scans: inlined into
// patch_bytes, with the same instructions at other addresses,
// patch_line_no_match_200 ran 8% to 17% slower.
[[gnu::noinline]] void patch_by_prefix_table(byte_span line, const prepared_patch& patch,
                                             line_layout layout) {
    const text_view search = patch.search;
    for_each_byte_pair(line.view(), search[0], search.size - 1, search[search.size - 1], 0,
                       [&](size_t candidate) {
                           return follow_matches(line, patch, layout, candidate);
                       });
}

// The scan the patch was prepared with.
void patch_bytes(byte_span line, const prepared_patch& patch, line_layout layout) {
    if (patch.search.size > line.size) return;
    switch (patch.scan) {
        case patch_scan::nothing:
            return;
        case patch_scan::prefix_table:
            return patch_by_prefix_table(line, patch, layout);
#if BRIMZEL_VECTOR_BLOCKS
        case patch_scan::apart_narrow:
            return patch_apart_narrow(line, patch, layout);
#endif
#if BRIMZEL_WIDE_CHUNKS
        case patch_scan::apart_wide:
            return patch_apart_wide(line, patch, layout);
#endif
    }
}

}  // namespace

void patch_line(byte_span line, const prepared_patch& patch) {
    patch_bytes(line, patch, line_layout::one_line);
}

void patch_lines(byte_span lines, const prepared_patch& patch) {
    if (patch.scan == patch_scan::nothing) return;
    if (!patch.overwrite_holds_line_end) {
        patch_bytes(lines, patch, line_layout::several_lines);
        return;
    }
    // An overwrite may write a CR into a line, so each line is found before
    // any overwrite lands in it, and patched alone.
    size_t start = 0;
    while (start < lines.size) {
        size_t end = start + find_line_stop(lines.view().from(start));
        patch_bytes({lines.data + start, end - start}, patch, line_layout::one_line);
        start = end + 2;
    }
}

}  // namespace brimzel
