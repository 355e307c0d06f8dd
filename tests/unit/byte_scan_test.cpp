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
        size_t size = next(70);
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

}  // namespace
}  // namespace brimzel
