#include "text_digest.h"

#include <gtest/gtest.h>

#include <string>

#include "memory_platform.h"

namespace brimzel {
namespace {

using testing::view_of;

text_digest digest_of(const std::string& bytes, size_t piece) {
    text_digest digest;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        digest.add(view_of(bytes).substr(at, piece));
    }
    return digest;
}

std::string sample(size_t size) {
    std::string bytes;
    for (size_t i = 0; i < size; ++i) bytes += static_cast<char>((i * 131 + i / 7) & 0xFF);
    return bytes;
}

// The same bytes give the same digest however the writes cut them, as the
// pass's writes and the check's reads cut them differently; pieces of odd
// sizes leave bytes pending across blocks, and a stale pending byte from an
// earlier block must not count.
TEST(text_digest, does_not_depend_on_how_the_bytes_come) {
    const std::string bytes = sample(1000);
    const text_digest whole = digest_of(bytes, bytes.size());
    for (size_t piece : {1, 3, 31, 32, 33, 100, 512}) {
        EXPECT_TRUE(digest_of(bytes, piece) == whole) << "pieces of " << piece;
    }
}

// What a copy cut short, another file, or a swapped or changed block looks
// like: each gives another digest.
TEST(text_digest, tells_apart_what_a_wrong_copy_holds) {
    const std::string bytes = sample(1000);
    const text_digest whole = digest_of(bytes, 64);
    std::string changed = bytes;
    changed[517] = static_cast<char>(changed[517] ^ 1);
    std::string swapped = bytes.substr(32, 32) + bytes.substr(0, 32) + bytes.substr(64);
    std::string zero_padded = bytes + std::string(24, '\0');
    for (const std::string& other : {bytes.substr(0, 999), bytes.substr(0, 992), changed, swapped,
                                     zero_padded, std::string("X\r\n")}) {
        EXPECT_FALSE(digest_of(other, 64) == whole) << other.size() << " bytes";
    }
    EXPECT_FALSE(text_digest{} == whole);
    EXPECT_TRUE(digest_of("", 1) == text_digest{});
}

}  // namespace
}  // namespace brimzel
