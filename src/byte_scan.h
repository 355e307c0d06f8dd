// Finding bytes a block at a time: the pass spends most of its time looking
// for line ends and for where the search text may start.
#pragma once

#include "scan_blocks.h"

namespace brimzel {

namespace scan_blocks {

// Calls visit(i) for each marked position i in [start, end), in order; `is_marked`
// tests one position. Blocks go from `start`, the last one read ending at
// `end` and overlapping the one before, so no block starts past
// end - block_size; a range shorter than a block is tested byte by byte.
template <typename Marks, typename IsMarked, typename Visit>
void visit_marked(const uint8_t* bytes, size_t end, const Marks& marks_of, IsMarked is_marked,
                  size_t start, Visit visit) {
    size_t next = start;
    while (next < end) {
        size_t base = next;
        marks found = 0;
        if (next + block_size <= end) {
            found = marks_of.at(bytes + base);
        } else if (end >= block_size) {
            base = end - block_size;
            found = clear_first_bytes(marks_of.at(bytes + base), next - base);
        } else {
            while (next < end) next = is_marked(next) ? visit(next) : next + 1;
            return;
        }
        const size_t block_end = base + block_size;
        next = block_end;
        while (found != 0) {
            size_t after = visit(base + first_marked_byte(found));
            if (after >= block_end) {
                next = after;
                break;
            }
            found = clear_first_bytes(found, after - base);
        }
    }
}

}  // namespace scan_blocks

// Calls visit(i) for each index i at or after `start` where text[i] is `a`
// or `b`, in order. `visit` returns the index to go on from, past i, or
// text.size to stop; it may change bytes before that index, never after.
template <typename Visit>
void for_each_either_byte(text_view text, uint8_t a, uint8_t b, size_t start, Visit visit) {
    const scan_blocks::either_byte_marks marks_of(a, b);
    auto is_marked = [&](size_t index) { return text[index] == a || text[index] == b; };
    scan_blocks::visit_marked(text.data, text.size, marks_of, is_marked, start, visit);
}

// The same for each index i where text[i] is `first` and text[i + distance]
// is `last`: where a text that begins with `first` and ends with `last`,
// distance + 1 bytes long, may start.
template <typename Visit>
void for_each_byte_pair(text_view text, uint8_t first, size_t distance, uint8_t last, size_t start,
                        Visit visit) {
    if (distance >= text.size) return;
    const scan_blocks::byte_pair_marks marks_of(first, distance, last);
    auto is_marked = [&](size_t index) {
        return text[index] == first && text[index + distance] == last;
    };
    // i < text.size - distance keeps i + distance inside.
    scan_blocks::visit_marked(text.data, text.size - distance, marks_of, is_marked, start, visit);
}

// The index of the first `a` or `b` in `text`, else text.size.
[[nodiscard]] size_t find_either_byte(text_view text, uint8_t a, uint8_t b);

}  // namespace brimzel
