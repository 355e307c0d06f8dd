#include "patch_line.h"

#include "byte_scan.h"
#include "line_reader.h"
#include "patch_apart.h"
#include "write_patch.h"

namespace brimzel {
namespace {

// After a match at `start`, when a patched window still matches all but the
// last byte of the search text, every further byte equal to that last byte
// is one more match, one position on. Each such match writes the patch's
// first byte at its own start and leaves the rest to the next, so a run of
// them comes to a fill and one patch at the end. Returns where the scan
// goes on, with all but one byte matched as before.
[[nodiscard]] size_t patch_run(byte_span line, size_t start, size_t position,
                               const prepared_patch& patch) {
    const uint8_t last = patch.search[patch.search.size - 1];
    size_t end = position;
    while (end < line.size && line.data[end] == last) ++end;
    size_t more = end - position;
    if (more == 0) return position;
    __builtin_memset(line.data + start, patch.patch[0], more);
    write_patch(line.data + start + more, patch.patch);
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
    size_t position = candidate + 1;
    size_t matched = 1;
    while (true) {
        if (matched == search.size) {
            size_t start = position - search.size;
            bool after_line_end = layout == line_layout::several_lines && start > 0 &&
                                  line.data[start - 1] == carriage_return;
            if (after_line_end) {
                matched = patch.fallback[matched - 1];
            } else {
                write_patch(line.data + start, patch.patch);
                matched = patch.matched_after_patch;
                if (matched + 1 == search.size) position = patch_run(line, start, position, patch);
            }
            if (matched == 0) return position;
        }
        if (position == line.size) return position;
        uint8_t byte = line.data[position++];
        while (matched > 0 && byte != search[matched]) matched = patch.fallback[matched - 1];
        if (byte == search[matched]) ++matched;
        if (matched == 0) return position;
    }
}

// The scan of patch_line: a skip, a block at a time, to each place where a
// match may start, and the prefix table from there; or, where the build has
// vectors and matches lie apart, the compare of each chunk's places with
// the whole search text.
void patch_bytes(byte_span line, const prepared_patch& patch, line_layout layout) {
    const text_view search = patch.search;
    if (patch.changes_nothing || search.size > line.size) return;
#if BRIMZEL_VECTOR_BLOCKS
    if (patch.matches_apart) return patch_apart(line, patch, layout);
#endif
    for_each_byte_pair(line.view(), search[0], search.size - 1, search[search.size - 1], 0,
                       [&](size_t candidate) {
                           return follow_matches(line, patch, layout, candidate);
                       });
}

}  // namespace

void patch_line(byte_span line, const prepared_patch& patch) {
    patch_bytes(line, patch, line_layout::one_line);
}

void patch_lines(byte_span lines, const prepared_patch& patch) {
    if (!patch.patch_holds_line_end) {
        patch_bytes(lines, patch, line_layout::several_lines);
        return;
    }
    // A patch may write a CR into a line, so each line is found before any
    // patch lands in it, and patched alone.
    size_t start = 0;
    while (start < lines.size) {
        size_t end = start + find_line_stop(lines.view().from(start));
        patch_bytes({lines.data + start, end - start}, patch, line_layout::one_line);
        start = end + 2;
    }
}

}  // namespace brimzel
