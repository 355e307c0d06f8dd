#include "byte_scan.h"

namespace brimzel {
namespace {

#if defined(__SSE2__) && !defined(BRIMZEL_WORD_SCAN)

// Sixteen bytes at a time, through the compiler's vector types.
using chunk = char __attribute__((vector_size(16)));
inline constexpr size_t chunk_size = sizeof(chunk);

[[nodiscard]] chunk splat(uint8_t byte) {
    chunk value;
    for (size_t i = 0; i < chunk_size; ++i) value[i] = static_cast<char>(byte);
    return value;
}

[[nodiscard]] chunk load_chunk(const uint8_t* bytes) {
    chunk value;
    __builtin_memcpy(&value, bytes, chunk_size);
    return value;
}

// One bit for each byte equal to `pattern`.
[[nodiscard]] uint32_t equal_bytes(chunk value, chunk pattern) {
    return static_cast<uint32_t>(__builtin_ia32_pmovmskb128(value == pattern));
}

[[nodiscard]] size_t first_marked_byte(uint32_t marks) {
    return static_cast<size_t>(__builtin_ctz(marks));
}

[[nodiscard]] uint32_t drop_first_bytes(uint32_t marks, size_t count) { return marks >> count; }

#else

// A machine word at a time where there are no vectors.
using chunk = size_t;
inline constexpr size_t chunk_size = sizeof(chunk);
inline constexpr chunk ones = static_cast<chunk>(-1) / 0xFF;  // 0x0101...

[[nodiscard]] chunk splat(uint8_t byte) { return ones * byte; }

[[nodiscard]] chunk load_chunk(const uint8_t* bytes) {
    chunk value;
    __builtin_memcpy(&value, bytes, chunk_size);
    return value;
}

inline constexpr chunk lows = ones * 0x7F;                      // 0x7F7F...

// The high bit of each byte equal to `pattern`, and of no other: adding 7F
// to the low seven bits of a byte never carries into the next one.
[[nodiscard]] chunk equal_bytes(chunk value, chunk pattern) {
    chunk difference = value ^ pattern;
    return ~(((difference & lows) + lows) | difference | lows);
}

[[nodiscard]] size_t first_marked_byte(chunk marks) {
    return static_cast<size_t>(__builtin_ctzll(static_cast<unsigned long long>(marks))) / 8;
}

[[nodiscard]] chunk drop_first_bytes(chunk marks, size_t count) { return marks >> (count * 8); }

#endif

// Scans the positions [start, end) for marks(position) chunk by chunk; the
// last chunk is read ending at `end`, overlapping the one before, so no
// byte is read past `end` - 1 + reach and none is tested one at a time.
template <typename Marks>
[[nodiscard]] size_t scan(size_t start, size_t end, Marks marks_at, size_t not_found) {
    if (start >= end) return not_found;
    size_t index = start;
    for (; index + chunk_size <= end; index += chunk_size) {
        auto marks = marks_at(index);
        if (marks != 0) return index + first_marked_byte(marks);
    }
    if (index == end) return not_found;
    if (end >= chunk_size) {
        size_t base = end - chunk_size;
        auto marks = drop_first_bytes(marks_at(base), index - base);
        return marks != 0 ? index + first_marked_byte(marks) : not_found;
    }
    return static_cast<size_t>(-1);  // too short for one chunk: the caller tests bytes
}

}  // namespace

size_t find_byte_pair_from(text_view text, size_t start, uint8_t first, size_t distance,
                           uint8_t last) {
    if (distance >= text.size) return text.size;
    const size_t starts = text.size - distance;  // i < starts keeps i + distance inside
    const chunk first_pattern = splat(first);
    const chunk last_pattern = splat(last);
    auto marks_at = [&](size_t index) {
        return equal_bytes(load_chunk(text.data + index), first_pattern) &
               equal_bytes(load_chunk(text.data + index + distance), last_pattern);
    };
    size_t found = scan(start, starts, marks_at, text.size);
    if (found != static_cast<size_t>(-1)) return found;
    size_t index = start;
    while (index < starts && (text[index] != first || text[index + distance] != last)) ++index;
    return index < starts ? index : text.size;
}

size_t find_either_byte(text_view text, uint8_t a, uint8_t b) {
    const chunk pattern_a = splat(a);
    const chunk pattern_b = splat(b);
    auto marks_at = [&](size_t index) {
        chunk value = load_chunk(text.data + index);
        return equal_bytes(value, pattern_a) | equal_bytes(value, pattern_b);
    };
    size_t found = scan(0, text.size, marks_at, text.size);
    if (found != static_cast<size_t>(-1)) return found;
    size_t index = 0;
    while (index < text.size && text[index] != a && text[index] != b) ++index;
    return index;
}

}  // namespace brimzel
