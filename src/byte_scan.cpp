#include "byte_scan.h"

namespace brimzel {
namespace {

#if defined(__SSE2__) && !defined(BRIMZEL_WORD_SCAN)

// Sixteen bytes at a time through the compiler's vector types, four of them
// to a block, so that a block's marks fill one 64-bit word.
using chunk = char __attribute__((vector_size(16)));
inline constexpr size_t chunk_size = sizeof(chunk);

[[nodiscard]] chunk splat(uint8_t byte) {
    chunk value;
    for (size_t i = 0; i < chunk_size; ++i) value[i] = static_cast<char>(byte);
    return value;
}

// All ones in each byte equal to `pattern`.
[[nodiscard]] chunk equal_bytes(chunk value, chunk pattern) { return value == pattern; }

// `test(offset)` gives the equal_bytes of the chunk at that offset.
template <typename Test>
[[nodiscard]] scan_marks block_marks(Test test) {
    scan_marks marks = 0;
    for (size_t offset = 0; offset < scan_block_size; offset += chunk_size) {
        uint32_t bits = static_cast<uint32_t>(__builtin_ia32_pmovmskb128(test(offset)));
        marks |= static_cast<scan_marks>(bits) << offset;
    }
    return marks;
}

#else

// A machine word at a time where there are no vectors; a block is one word.
using chunk = size_t;
inline constexpr size_t chunk_size = sizeof(chunk);
inline constexpr chunk ones = static_cast<chunk>(-1) / 0xFF;  // 0x0101...
inline constexpr chunk lows = ones * 0x7F;                      // 0x7F7F...

[[nodiscard]] chunk splat(uint8_t byte) { return ones * byte; }

// The high bit of each byte equal to `pattern`, and of no other: adding 7F
// to the low seven bits of a byte never carries into the next one.
[[nodiscard]] chunk equal_bytes(chunk value, chunk pattern) {
    chunk difference = value ^ pattern;
    return ~(((difference & lows) + lows) | difference | lows);
}

template <typename Test>
[[nodiscard]] scan_marks block_marks(Test test) {
    return test(0);
}

#endif

[[nodiscard]] chunk load_chunk(const uint8_t* bytes) {
    chunk value;
    __builtin_memcpy(&value, bytes, chunk_size);
    return value;
}

// The first marked position in [start, end), else `not_found`; marks_at(i)
// gives the marks of the block of positions from i. Blocks go from `start`,
// the last one read ending at `end` and overlapping the one before, so no
// block starts past end - scan_block_size and no byte is tested alone unless the
// whole range is shorter than a block. The block found is kept in `held`.
template <typename MarksAt, typename IsMarked>
[[nodiscard]] size_t find_marked(held_marks& held, size_t start, size_t end, MarksAt marks_at,
                                 IsMarked is_marked, size_t not_found) {
    if (start >= end) return not_found;
    size_t next = start;
    size_t found = 0;
    if (held.find_from(start, found)) return found;
    if (start >= held.start && start - held.start < scan_block_size) {
        next = held.start + scan_block_size;  // nothing more in the held block
    }
    for (; next + scan_block_size <= end; next += scan_block_size) {
        scan_marks marks = marks_at(next);
        if (marks != 0) {
            held = {next, marks};
            return next + first_marked_byte(marks);
        }
    }
    if (next >= end) return not_found;
    if (end >= scan_block_size) {
        size_t base = end - scan_block_size;
        held = {base, marks_at(base)};
        scan_marks marks = clear_first_bytes(held.marks, next - base);
        return marks != 0 ? base + first_marked_byte(marks) : not_found;
    }
    while (next < end && !is_marked(next)) ++next;
    return next < end ? next : not_found;
}

}  // namespace

size_t either_byte_finder::find_past_held(size_t start) {
    const chunk pattern_a = splat(a_);
    const chunk pattern_b = splat(b_);
    const uint8_t* bytes = text_.data;
    auto marks_at = [&](size_t index) {
        return block_marks([&](size_t offset) {
            chunk value = load_chunk(bytes + index + offset);
            return equal_bytes(value, pattern_a) | equal_bytes(value, pattern_b);
        });
    };
    auto is_marked = [&](size_t index) { return bytes[index] == a_ || bytes[index] == b_; };
    return find_marked(held_, start, text_.size, marks_at, is_marked, text_.size);
}

size_t byte_pair_finder::find_past_held(size_t start) {
    if (distance_ >= text_.size) return text_.size;
    const size_t starts = text_.size - distance_;  // i < starts keeps i + distance inside
    const chunk first_pattern = splat(first_);
    const chunk last_pattern = splat(last_);
    const uint8_t* bytes = text_.data;
    const size_t distance = distance_;
    auto marks_at = [&](size_t index) {
        return block_marks([&](size_t offset) {
            return equal_bytes(load_chunk(bytes + index + offset), first_pattern) &
                   equal_bytes(load_chunk(bytes + index + offset + distance), last_pattern);
        });
    };
    auto is_marked = [&](size_t index) {
        return bytes[index] == first_ && bytes[index + distance] == last_;
    };
    return find_marked(held_, start, starts, marks_at, is_marked, text_.size);
}

size_t find_byte_pair_from(text_view text, size_t start, uint8_t first, size_t distance,
                           uint8_t last) {
    return byte_pair_finder(text, first, distance, last).find_from(start);
}

size_t find_either_byte(text_view text, uint8_t a, uint8_t b) {
    return either_byte_finder(text, a, b).find_from(0);
}

}  // namespace brimzel
