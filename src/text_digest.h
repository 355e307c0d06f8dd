// A checksum of a stream of bytes, kept while the bytes are written, so that
// a copy can be checked against what was written rather than against a file
// another program may have changed since.
#pragma once

#include "backend_limits.h"
#include "text.h"

namespace brimzel {

// The bytes' count and a Fletcher sum in each lane (each word added to the
// first sum, the first added to the second), over 8-byte words taken one a
// lane: with four lanes the lanes' sums do not wait for each other and the
// compiler may keep all four in vector registers. Bytes short of a
// whole block wait in `pending`. Two digests are equal only when the
// streams had the same length and, but for a chance of about one in 2^64,
// the same bytes in the same order; how a stream was cut into pieces does
// not count. A backend that checks a copy by its size alone takes no lane:
// its digest counts the bytes and sums nothing, and so tells no two streams
// apart, and it equals no digest at all, so that a check that compares it
// fails the run instead of passing it.
template <size_t Lanes>
class basic_text_digest {
public:
    void add(text_view bytes);

    // How many bytes have been added.
    [[nodiscard]] uint64_t size() const { return size_; }

    // Only the pending bytes count, not what an earlier block left beyond.
    [[nodiscard]] bool operator==(const basic_text_digest& other) const;

private:
    static constexpr size_t lanes = Lanes;
    static_assert(lanes == 0 || lanes == 4);
    // A digest of no lanes keeps one of each, unused: C++ has no empty array.
    static constexpr size_t kept_lanes = lanes == 0 ? 1 : lanes;
    static constexpr size_t block_size = kept_lanes * sizeof(uint64_t);

    void add_blocks(const uint8_t* blocks, size_t count);

    uint64_t size_ = 0;
    uint64_t first_[kept_lanes] = {};
    uint64_t second_[kept_lanes] = {};
    uint8_t pending_[block_size] = {};
    size_t pending_size_ = 0;
};

extern template class basic_text_digest<0>;
extern template class basic_text_digest<4>;

using text_digest = basic_text_digest<limits::digest_lanes>;

}  // namespace brimzel
