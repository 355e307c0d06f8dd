// Finding bytes a block at a time (64 bytes where the machine has vector
// registers, a word where it has not): the pass spends most of its time
// looking for line ends and for where the search text may start.
#pragma once

#include "text.h"

namespace brimzel {

#if defined(__SSE2__) && !defined(BRIMZEL_WORD_SCAN)

using scan_marks = uint64_t;  // one bit for each byte of a block
inline constexpr size_t scan_block_size = 64;

[[nodiscard]] inline size_t first_marked_byte(scan_marks marks) {
    return static_cast<size_t>(__builtin_ctzll(marks));
}

// `count` < scan_block_size.
[[nodiscard]] inline scan_marks clear_first_bytes(scan_marks marks, size_t count) {
    return marks & (~static_cast<scan_marks>(0) << count);
}

#else

using scan_marks = size_t;  // the high bit of each byte of a word
inline constexpr size_t scan_block_size = sizeof(size_t);

[[nodiscard]] inline size_t first_marked_byte(scan_marks marks) {
    return static_cast<size_t>(__builtin_ctzll(static_cast<unsigned long long>(marks))) / 8;
}

// `count` < scan_block_size.
[[nodiscard]] inline scan_marks clear_first_bytes(scan_marks marks, size_t count) {
    return marks & (~static_cast<scan_marks>(0) << (count * 8));
}

#endif

// A block of marks the last search computed; a search from a later position
// in the same block takes them again instead of looking at the bytes anew.
// This part is inline: the pass asks for the next line end of every line.
struct held_marks {
    size_t start = static_cast<size_t>(-1);
    scan_marks marks = 0;

    // The first marked index at or after `from`, when the held block has it.
    [[nodiscard]] bool find_from(size_t from, size_t& found) const {
        if (from < start || from - start >= scan_block_size) return false;
        scan_marks rest = clear_first_bytes(marks, from - start);
        if (rest == 0) return false;
        found = start + first_marked_byte(rest);
        return true;
    }
};

// Finds, one after another, the bytes of a text equal to either of two.
class either_byte_finder {
public:
    either_byte_finder(text_view text, uint8_t a, uint8_t b) : text_(text), a_(a), b_(b) {}

    // The first index at or after `start` holding `a` or `b`, else
    // text.size. Bytes before `start` may have changed since the last call;
    // bytes from `start` on must not have.
    [[nodiscard]] size_t find_from(size_t start) {
        size_t found = 0;
        return held_.find_from(start, found) ? found : find_past_held(start);
    }

private:
    [[nodiscard]] size_t find_past_held(size_t start);

    text_view text_;
    uint8_t a_;
    uint8_t b_;
    held_marks held_;
};

// Finds, one after another, where a text that begins with `first` and ends
// with `last`, distance + 1 bytes long, may start: each index i where
// text[i] is `first` and text[i + distance] is `last`.
class byte_pair_finder {
public:
    byte_pair_finder(text_view text, uint8_t first, size_t distance, uint8_t last)
        : text_(text), first_(first), distance_(distance), last_(last) {}

    // The first such index at or after `start`, else text.size; the same
    // rule as above on what may change between calls.
    [[nodiscard]] size_t find_from(size_t start) {
        size_t found = 0;
        return held_.find_from(start, found) ? found : find_past_held(start);
    }

private:
    [[nodiscard]] size_t find_past_held(size_t start);

    text_view text_;
    uint8_t first_;
    size_t distance_;
    uint8_t last_;
    held_marks held_;
};

// The first index at or after `start` where a text beginning with `first`
// and ending with `last`, distance + 1 bytes long, may start, else text.size.
[[nodiscard]] size_t find_byte_pair_from(text_view text, size_t start, uint8_t first,
                                         size_t distance, uint8_t last);

// The index of the first `a` or `b` in `text`, else text.size.
[[nodiscard]] size_t find_either_byte(text_view text, uint8_t a, uint8_t b);

}  // namespace brimzel
