#include "text_digest.h"

#include <gtest/gtest.h>

#include <string>

#include "memory_platform.h"

namespace brimzel {
namespace {

using testing::view_of;

template <typename Digest>
Digest digest_of(const std::string& bytes, size_t piece) {
    Digest digest;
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

// The summing digest, whichever digest the host's build uses.
using summing = basic_text_digest<4>;

// The same bytes give the same digest however the writes cut them, as the
// pass's writes and the check's reads cut them differently; pieces of odd
// sizes leave bytes pending across blocks, and a stale pending byte from an
// earlier block must not count.
TEST(summing_digest, does_not_depend_on_how_the_bytes_come) {
    const std::string bytes = sample(1000);
    const summing whole = digest_of<summing>(bytes, bytes.size());
    for (size_t piece : {1, 3, 7, 8, 9, 31, 32, 33, 100, 512}) {
        EXPECT_TRUE(digest_of<summing>(bytes, piece) == whole) << "pieces of " << piece;
    }
}

// What a copy cut short, another file, or a swapped or changed block looks
// like: each gives another digest.
TEST(summing_digest, tells_apart_what_a_wrong_copy_holds) {
    const std::string bytes = sample(1000);
    const summing whole = digest_of<summing>(bytes, 64);
    std::string changed = bytes;
    changed[517] = static_cast<char>(changed[517] ^ 1);
    std::string swapped = bytes.substr(32, 32) + bytes.substr(0, 32) + bytes.substr(64);
    std::string zero_padded = bytes + std::string(24, '\0');
    for (const std::string& other : {bytes.substr(0, 999), bytes.substr(0, 992), changed, swapped,
                                     zero_padded, std::string("X\r\n")}) {
        EXPECT_FALSE(digest_of<summing>(other, 64) == whole) << other.size() << " bytes";
    }
    EXPECT_FALSE(summing{} == whole);
    EXPECT_TRUE(digest_of<summing>("", 1) == summing{});
}

// The count alone, for a backend that checks copies by size: it counts every
// byte however they come, and no comparison of it passes, not even with the
// same stream, so that it can never vouch for a copy.
TEST(counting_digest, counts_the_bytes_and_vouches_for_nothing) {
    using counting = basic_text_digest<0>;
    const std::string bytes = sample(1000);
    for (size_t piece : {1, 7, 64, 1000}) {
        const counting digest = digest_of<counting>(bytes, piece);
        EXPECT_EQ(digest.size(), 1000u) << "pieces of " << piece;
        EXPECT_FALSE(digest == digest_of<counting>(bytes, piece)) << "pieces of " << piece;
    }
    EXPECT_FALSE(counting{} == counting{});
}

}  // namespace
}  // namespace brimzel
