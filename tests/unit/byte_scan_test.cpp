// The chunked scans against a byte-at-a-time look at the same bytes, at every
// length and start around the chunk sizes. This file is built twice: with
// the vector scan where the machine has one, and with the word scan the
// MS-DOS build and every machine but x86 use; the cross builds run it on
// big-endian words.
#include "byte_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace brimzel {
namespace {

text_view view(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

size_t plain_find_pair_from(const std::string& text, size_t start, uint8_t first, size_t distance,
                            uint8_t last) {
    for (size_t i = start; i + distance < text.size(); ++i) {
        if (static_cast<uint8_t>(text[i]) == first &&
            static_cast<uint8_t>(text[i + distance]) == last) {
            return i;
        }
    }
    return text.size();
}

size_t plain_find_either(const std::string& text, uint8_t a, uint8_t b) {
    for (size_t i = 0; i < text.size(); ++i) {
        uint8_t byte = static_cast<uint8_t>(text[i]);
        if (byte == a || byte == b) return i;
    }
    return text.size();
}

// The first place the pair scan hands over, as the pass takes it.
size_t first_pair_from(text_view text, size_t start, uint8_t first, size_t distance,
                       uint8_t last) {
    size_t found = text.size;
    for_each_byte_pair(text, first, distance, last, start, [&](size_t index) {
        found = index;
        return text.size;
    });
    return found;
}

// The same numbers on every run, so that a failure can be seen again.
class numbers {
public:
    explicit numbers(uint32_t seed) : seed_(seed) {}
    uint32_t operator()(uint32_t bound) {
        seed_ = seed_ * 1103515245u + 12345u;
        return (seed_ >> 16) % bound;
    }

private:
    uint32_t seed_;
};

std::string random_text(numbers& next, const std::string& alphabet, uint32_t longest) {
    std::string text;
    size_t size = next(longest + 1);
    for (size_t i = 0; i < size; ++i)
        text += alphabet[next(static_cast<uint32_t>(alphabet.size()))];
    return text;
}

TEST(byte_scan, agrees_with_a_byte_at_a_time) {
    numbers next(7);
    // Bytes next to each other in value (0x00, 0x01, 0x7F, 0x80, 0xFF...) are
    // where a word-at-a-time trick goes wrong.
    const std::string alphabet(
        "\x00\x01\x7f\x80\x81\xfe\xff\r\x1a"
        "AB",
        11);
    for (int round = 0; round < 200000; ++round) {
        const std::string text = random_text(next, alphabet, 200);
        const size_t size = text.size();
        uint8_t a = static_cast<uint8_t>(alphabet[next(static_cast<uint32_t>(alphabet.size()))]);
        uint8_t b = static_cast<uint8_t>(alphabet[next(static_cast<uint32_t>(alphabet.size()))]);
        size_t start = size == 0 ? 0 : next(static_cast<uint32_t>(size + 1));
        size_t distance = next(20);
        ASSERT_EQ(find_either_byte(view(text), a, b), plain_find_either(text, a, b));
        ASSERT_EQ(first_pair_from(view(text), start, a, distance, b),
                  plain_find_pair_from(text, start, a, distance, b))
            << "size " << size << " start " << start << " distance " << distance;
    }
}

// A block's marks against its bytes in memory, whichever end of a loaded
// word the first byte sits at: one byte marked is the first mark, and
// clearing the first bytes leaves the first mark right after them.
TEST(byte_scan, marks_follow_the_bytes_in_memory) {
    using namespace scan_blocks;
    const either_byte_marks marks_of('\r', 0x1A);
    auto marks_in = [&](const std::string& block) {
        return marks_of.at(reinterpret_cast<const uint8_t*>(block.data()));
    };
    for (size_t k = 0; k < block_size; ++k) {
        std::string block(block_size, 'A');
        block[k] = k % 2 == 0 ? '\r' : '\x1a';
        const marks found = marks_in(block);
        ASSERT_NE(found, marks{0}) << "byte " << k;
        EXPECT_EQ(first_marked_byte(found), k);
        EXPECT_EQ(clear_first_bytes(found, k), found) << "byte " << k;
        if (k + 1 < block_size) {
            EXPECT_EQ(clear_first_bytes(found, k + 1), marks{0}) << "byte " << k;
        }
    }
    const marks every = marks_in(std::string(block_size, '\r'));
    for (size_t count = 0; count < block_size; ++count) {
        EXPECT_EQ(first_marked_byte(clear_first_bytes(every, count)), count);
    }
}

// The scans hand each find to a visitor that says where to go on, and that
// may change the bytes before there, as the pass does: every find must be
// what a fresh look at the text, as it is then, from there, gives.
TEST(byte_scan, visitors_see_what_a_fresh_look_sees) {
    numbers next(11);
    const std::string alphabet(
        "\r\x1a"
        "AB",
        4);
    for (int round = 0; round < 20000; ++round) {
        std::string text = random_text(next, alphabet, 300);
        const size_t size = text.size();
        size_t distance = next(8);
        bool pairs = next(2) == 0;
        auto fresh_look = [&](size_t from) {
            if (pairs) return plain_find_pair_from(text, from, 'A', distance, 'B');
            return from >= size ? size : plain_find_either(text.substr(from), '\r', 0x1A) + from;
        };
        size_t from = next(static_cast<uint32_t>(size + 1));
        size_t stop_after = next(40);  // the visitor stops after this many finds
        size_t finds = 0;
        bool stopped = false;
        auto visit = [&](size_t index) -> size_t {
            EXPECT_EQ(index, fresh_look(from)) << "size " << size << " from " << from;
            if (++finds == stop_after) {
                stopped = true;
                return size;
            }
            from = index + 1 + next(6);
            if (from > size) from = size;
            for (size_t i = index; i < from; ++i) text[i] = alphabet[next(4)];
            return from;
        };
        if (pairs) {
            for_each_byte_pair(view(text), 'A', distance, 'B', from, visit);
        } else {
            for_each_either_byte(view(text), '\r', 0x1A, from, visit);
        }
        if (!stopped) {
            ASSERT_EQ(fresh_look(from), size) << "a find was missed; size " << size;
        }
        ASSERT_FALSE(::testing::Test::HasFailure());
    }
}

}  // namespace
}  // namespace brimzel
