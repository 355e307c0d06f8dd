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

// Calls visit(i) for every marked position i in [0, end), in order, with
// nothing skipped whatever the visit does: no call waits for the one before
// to say where to go on. A block's marks are taken before any visit in it,
// and the next block's after them.
template <typename Marks, typename IsMarked, typename Visit>
void visit_every_marked(const uint8_t* bytes, size_t end, const Marks& marks_of,
                        IsMarked is_marked, Visit visit) {
    if (end < block_size) {
        for (size_t i = 0; i < end; ++i) {
            if (is_marked(i)) visit(i);
        }
        return;
    }
    size_t base = 0;
    marks found = 0;
    for (; base + block_size <= end; base += block_size) {
        found = marks_of.at(bytes + base);
        while (found != 0) {
            visit(base + first_marked_byte(found));
            found &= found - 1;
        }
    }
    if (base == end) return;
    // The last block ends at `end`, over the one before.
    const size_t last = end - block_size;
    found = clear_first_bytes(marks_of.at(bytes + last), base - last);
    while (found != 0) {
        visit(last + first_marked_byte(found));
        found &= found - 1;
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

// Calls visit(i) for every index i where `wanted`, 1 to 16 bytes, lies
// whole in `text`, in order, each block of places looked at before any
// visit in it; visit(i) returns nothing and may change bytes from i to
// i + wanted.size - 1.
template <typename Visit>
void for_every_short_text(text_view text, text_view wanted, Visit visit) {
    if (wanted.size > text.size) return;
    const scan_blocks::short_text_marks marks_of(wanted);
    auto is_marked = [&](size_t index) { return equal(text.slice(index, wanted.size), wanted); };
    // i < text.size - wanted.size + 1 keeps the whole text inside.
    scan_blocks::visit_every_marked(text.data, text.size - wanted.size + 1, marks_of, is_marked,
                                    visit);
}

// The index of the first `a` or `b` in `text`, else text.size.
[[nodiscard]] size_t find_either_byte(text_view text, uint8_t a, uint8_t b);

}  // namespace brimzel
