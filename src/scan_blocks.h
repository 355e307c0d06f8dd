// The blocks the scans look at: 64 bytes, as four 16-byte vectors, where the
// machine has vector registers; one machine word where it has not (the
// MS-DOS build, and every machine but x86). A block's marks say which of
// its bytes were found.
#pragma once

#include "text.h"

// SSE2 is x86's, and so is every instruction the vector blocks use; every
// other machine takes the word at a time.
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__)) && !defined(BRIMZEL_WORD_SCAN)
#define BRIMZEL_VECTOR_BLOCKS 1
#else
#define BRIMZEL_VECTOR_BLOCKS 0
#endif

// x86-64 builds carry a second chunk loop, 32 bytes at a time, for
// processors with AVX2; whether the processor has it is asked once a run.
#if BRIMZEL_VECTOR_BLOCKS && defined(__x86_64__)
#define BRIMZEL_WIDE_CHUNKS 1
#else
#define BRIMZEL_WIDE_CHUNKS 0
#endif

namespace brimzel::scan_blocks {

#if BRIMZEL_VECTOR_BLOCKS

using chunk = char __attribute__((vector_size(16)));
inline constexpr size_t chunk_size = sizeof(chunk);
inline constexpr size_t block_size = 64;
using marks = uint64_t;  // one bit for each byte of a block
static_assert(block_size <= 8 * sizeof(marks));
// pmovmskb's bit i is the byte at i, and the byte shifts of bytes_before
// move bytes towards higher addresses: as x86, little-endian, has them.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);

// A vector and a scalar: the compiler spreads the scalar over every byte in
// registers (a loop over the bytes went through memory).
[[nodiscard]] inline chunk splat(uint8_t byte) { return chunk{} + static_cast<char>(byte); }

// All ones in each byte equal to `pattern`.
[[nodiscard]] inline chunk equal_bytes(chunk value, chunk pattern) { return value == pattern; }

[[nodiscard]] inline bool any_byte(chunk value) { return __builtin_ia32_pmovmskb128(value) != 0; }

// The 16 bytes that start `shift` bytes before `current`: the last `shift`
// bytes of `before`, then the first 16 - shift of `current`; two byte
// shifts of whole registers and an or.
template <size_t shift>
[[nodiscard]] inline chunk bytes_before(chunk before, chunk current) {
    static_assert(shift < chunk_size);
    using lanes = long long __attribute__((vector_size(16)));
    const lanes now = __builtin_bit_cast(lanes, current);
    const lanes then = __builtin_bit_cast(lanes, before);
#if defined(__clang__)
    const lanes up = __builtin_ia32_pslldqi128_byteshift(now, shift);
    const lanes down = __builtin_ia32_psrldqi128_byteshift(then, chunk_size - shift);
#else
    const lanes up = __builtin_ia32_pslldqi128(now, shift * 8);
    const lanes down = __builtin_ia32_psrldqi128(then, (chunk_size - shift) * 8);
#endif
    return __builtin_bit_cast(chunk, up | down);
}

// `test(offset)` gives the equal_bytes of the chunk at that offset.
template <typename Test>
[[nodiscard]] inline marks block_marks(Test test) {
    marks found = 0;
    for (size_t offset = 0; offset < block_size; offset += chunk_size) {
        uint32_t bits = static_cast<uint32_t>(__builtin_ia32_pmovmskb128(test(offset)));
        found |= static_cast<marks>(bits) << offset;
    }
    return found;
}

[[nodiscard]] inline size_t first_marked_byte(marks found) {
    return static_cast<size_t>(__builtin_ctzll(found));
}

// `count` < block_size.
[[nodiscard]] inline marks clear_first_bytes(marks found, size_t count) {
    return found & (~static_cast<marks>(0) << count);
}

#else

using chunk = size_t;
inline constexpr size_t chunk_size = sizeof(chunk);
inline constexpr size_t block_size = chunk_size;
using marks = size_t;  // the high bit of each byte of a word
inline constexpr chunk ones = static_cast<chunk>(-1) / 0xFF;  // 0x0101...
inline constexpr chunk lows = ones * 0x7F;                    // 0x7F7F...

[[nodiscard]] inline chunk splat(uint8_t byte) { return ones * byte; }

// The high bit of each byte equal to `pattern`, and of no other: the SWAR
// ("SIMD within a register") zero-byte test on value ^ pattern, in its
// exact form, which adds 7F to the low seven bits of each byte apart so
// that no carry runs into the next byte and no byte is marked falsely.
[[nodiscard]] inline chunk equal_bytes(chunk value, chunk pattern) {
    chunk difference = value ^ pattern;
    return ~(((difference & lows) + lows) | difference | lows);
}

template <typename Test>
[[nodiscard]] inline marks block_marks(Test test) {
    return test(0);
}

// A loaded word holds the byte first in memory at its low end on a
// little-endian machine and at its high end on a big-endian one, so the
// first marked byte is counted from that end, and the first bytes are
// cleared from it.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__

// `found` != 0.
[[nodiscard]] inline size_t first_marked_byte(marks found) {
    return static_cast<size_t>(__builtin_ctzll(static_cast<unsigned long long>(found))) / 8;
}

// `count` < block_size.
[[nodiscard]] inline marks clear_first_bytes(marks found, size_t count) {
    return found & (~static_cast<marks>(0) << (count * 8));
}

#elif __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__

// `found` != 0. The count is of a long long's bits, wider than a word on
// a 32-bit machine.
[[nodiscard]] inline size_t first_marked_byte(marks found) {
    constexpr size_t wider_by = 8 * (sizeof(unsigned long long) - sizeof(marks));
    const auto leading =
        static_cast<size_t>(__builtin_clzll(static_cast<unsigned long long>(found)));
    return (leading - wider_by) / 8;
}

// `count` < block_size.
[[nodiscard]] inline marks clear_first_bytes(marks found, size_t count) {
    return found & (~static_cast<marks>(0) >> (count * 8));
}

#else
#error "The word-at-a-time scan knows little-endian and big-endian words only"
#endif

#endif

[[nodiscard]] inline chunk load_chunk(const uint8_t* bytes) {
    chunk value;
    __builtin_memcpy(&value, bytes, chunk_size);
    return value;
}

// The marks of the bytes equal to `a` or `b` in the block at `bytes`.
class either_byte_marks {
public:
    either_byte_marks(uint8_t a, uint8_t b) : a_(splat(a)), b_(splat(b)) {}

    [[nodiscard]] marks at(const uint8_t* bytes) const {
        return block_marks([&](size_t offset) {
            chunk value = load_chunk(bytes + offset);
            return equal_bytes(value, a_) | equal_bytes(value, b_);
        });
    }

private:
    chunk a_;
    chunk b_;
};

// The marks of the positions i of the block at `bytes` where bytes[i] is
// `first` and bytes[i + distance] is `last`: the first-and-last-byte filter
// of vectorised substring search, which leaves only the places where the
// search text's two ends both fit to be compared further.
class byte_pair_marks {
public:
    byte_pair_marks(uint8_t first, size_t distance, uint8_t last)
        : first_(splat(first)), last_(splat(last)), distance_(distance) {}

    [[nodiscard]] marks at(const uint8_t* bytes) const {
        return block_marks([&](size_t offset) {
            return equal_bytes(load_chunk(bytes + offset), first_) &
                   equal_bytes(load_chunk(bytes + offset + distance_), last_);
        });
    }

private:
    chunk first_;
    chunk last_;
    size_t distance_;
};

}  // namespace brimzel::scan_blocks
