// The chunked scans against a byte-at-a-time look at the same bytes, at every
// length and start around the chunk sizes. This file is built twice: with
// the vector scan where the machine has one, and with the word scan the
// MS-DOS build uses.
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
        if (static_cast<uint8_t>(text[i]) == first && static_cast<uint8_t>(text[i + distance]) == last) {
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

TEST(byte_scan, agrees_with_a_byte_at_a_time) {
    uint32_t seed = 7;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    // Bytes next to each other in value (0x00, 0x01, 0x7F, 0x80, 0xFF...) are
    // where a word-at-a-time trick goes wrong.
    const std::string alphabet("\x00\x01\x7f\x80\x81\xfe\xff\r\x1a" "AB", 11);
    for (int round = 0; round < 200000; ++round) {
        std::string text;
        size_t size = next(200);
        for (size_t i = 0; i < size; ++i) text += alphabet[next(static_cast<uint32_t>(alphabet.size()))];
        uint8_t a = static_cast<uint8_t>(alphabet[next(static_cast<uint32_t>(alphabet.size()))]);
        uint8_t b = static_cast<uint8_t>(alphabet[next(static_cast<uint32_t>(alphabet.size()))]);
        size_t start = size == 0 ? 0 : next(static_cast<uint32_t>(size + 1));
        size_t distance = next(20);
        ASSERT_EQ(find_either_byte(view(text), a, b), plain_find_either(text, a, b));
        ASSERT_EQ(find_byte_pair_from(view(text), start, a, distance, b),
                  plain_find_pair_from(text, start, a, distance, b))
            << "size " << size << " start " << start << " distance " << distance;
    }
}

// The finders keep a block of marks between calls: each call, from a start
// after the last answer, must see bytes changed before that start and still
// give what a fresh look at the text gives.
TEST(byte_scan, finders_agree_from_one_call_to_the_next) {
    uint32_t seed = 11;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    const std::string alphabet("\r\x1a" "AB", 4);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        size_t size = next(300);
        for (size_t i = 0; i < size; ++i) text += alphabet[next(static_cast<uint32_t>(alphabet.size()))];
        size_t distance = next(8);
        either_byte_finder stops(view(text), '\r', 0x1A);
        byte_pair_finder pairs(view(text), 'A', distance, 'B');
        size_t start = 0;
        while (start <= size) {
            size_t stop = stops.find_from(start);
            size_t pair = pairs.find_from(start);
            ASSERT_EQ(stop, plain_find_either(text.substr(start), '\r', 0x1A) + start)
                << "size " << size << " start " << start;
            ASSERT_EQ(pair, plain_find_pair_from(text, start, 'A', distance, 'B'))
                << "size " << size << " start " << start << " distance " << distance;
            size_t found = stop < pair ? stop : pair;
            if (found >= size) break;
            // What the pass does: overwrite bytes up to the next start.
            start = found + 1 + next(6);
            for (size_t i = found; i < start && i < size; ++i) text[i] = alphabet[next(4)];
        }
    }
}

}  // namespace
}  // namespace brimzel
