// The blocks the scans look at: 64 bytes, as four 16-byte vectors, where the
// machine has vector registers; one machine word where it has not (the
// MS-DOS build). A block's marks say which of its bytes were found.
#pragma once

#include "text.h"

namespace brimzel::scan_blocks {

#if defined(__SSE2__) && !defined(BRIMZEL_WORD_SCAN)

// The vector build also finds the matches that lie apart a block at a time;
// the MS-DOS build, whose 64 KiB hold the program and its buffers, keeps
// only the one scan every search text needs.
inline constexpr bool has_vectors = true;

using chunk = char __attribute__((vector_size(16)));
inline constexpr size_t chunk_size = sizeof(chunk);
inline constexpr size_t block_size = 64;
using marks = uint64_t;  // one bit for each byte of a block

[[nodiscard]] inline chunk splat(uint8_t byte) {
    chunk value;
    for (size_t i = 0; i < chunk_size; ++i) value[i] = static_cast<char>(byte);
    return value;
}

// All ones in each byte equal to `pattern`.
[[nodiscard]] inline chunk equal_bytes(chunk value, chunk pattern) { return value == pattern; }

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

inline constexpr bool has_vectors = false;

using chunk = size_t;
inline constexpr size_t chunk_size = sizeof(chunk);
inline constexpr size_t block_size = chunk_size;
using marks = size_t;  // the high bit of each byte of a word
inline constexpr chunk ones = static_cast<chunk>(-1) / 0xFF;  // 0x0101...
inline constexpr chunk lows = ones * 0x7F;                      // 0x7F7F...

[[nodiscard]] inline chunk splat(uint8_t byte) { return ones * byte; }

// The high bit of each byte equal to `pattern`, and of no other: adding 7F
// to the low seven bits of a byte never carries into the next one.
[[nodiscard]] inline chunk equal_bytes(chunk value, chunk pattern) {
    chunk difference = value ^ pattern;
    return ~(((difference & lows) + lows) | difference | lows);
}

template <typename Test>
[[nodiscard]] inline marks block_marks(Test test) {
    return test(0);
}

[[nodiscard]] inline size_t first_marked_byte(marks found) {
    return static_cast<size_t>(__builtin_ctzll(static_cast<unsigned long long>(found))) / 8;
}

// `count` < block_size.
[[nodiscard]] inline marks clear_first_bytes(marks found, size_t count) {
    return found & (~static_cast<marks>(0) << (count * 8));
}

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
// `first` and bytes[i + distance] is `last`.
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

// The marks of the positions of the block at `bytes` where a text of at
// most 16 bytes lies whole: its first and last bytes first, then, only in a
// block where they fit somewhere, each byte between.
class short_text_marks {
public:
    static constexpr size_t longest = 16;

    explicit short_text_marks(text_view text)
        : ends_(text[0], text.size - 1, text[text.size - 1]), size_(text.size) {
        for (size_t i = 0; i < size_; ++i) bytes_[i] = splat(text[i]);
    }

    [[nodiscard]] marks at(const uint8_t* bytes) const {
        marks found = ends_.at(bytes);
        if (found == 0 || size_ <= 2) return found;
        return found & block_marks([&](size_t offset) {
                   chunk all = equal_bytes(load_chunk(bytes + offset + 1), bytes_[1]);
                   for (size_t i = 2; i + 1 < size_; ++i) {
                       all &= equal_bytes(load_chunk(bytes + offset + i), bytes_[i]);
                   }
                   return all;
               });
    }

private:
    byte_pair_marks ends_;
    size_t size_;
    chunk bytes_[longest];
};

}  // namespace brimzel::scan_blocks
