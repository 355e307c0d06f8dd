/*
 * Cuts a stream into fixed blocks and sums them lane by lane, whatever the sizes of the pieces
 * handed in. Adding first completes a block left over from the previous call, then sums whole
 * blocks straight from the caller's memory and stores the remainder. Between calls the remainder
 * is shorter than a block, so equal streams always split at the same points and their sums and
 * remainders can be compared directly.
 */
#include "text_digest.h"

namespace brimzel {

// Copying avoids an aligned load: the caller's bytes may start at any address.
[[nodiscard]] inline uint64_t word_at(const uint8_t* bytes) {
    uint64_t word;
    __builtin_memcpy(&word, bytes, sizeof word);
    return word;
}

// Each lane's sums in a variable of its own, so that the compiler keeps all
// eight in registers: held in arrays, they went through memory on every
// block and ran at a fifth of the speed.
template <size_t Lanes>
void basic_text_digest<Lanes>::add_blocks(const uint8_t* blocks, size_t count) {
    // Only a digest that sums takes blocks.
    if constexpr (lanes == 4) {
        const uint8_t* const end = blocks + count * block_size;
        uint64_t first0 = first_[0];
        uint64_t first1 = first_[1];
        uint64_t first2 = first_[2];
        uint64_t first3 = first_[3];
        uint64_t second0 = second_[0];
        uint64_t second1 = second_[1];
        uint64_t second2 = second_[2];
        uint64_t second3 = second_[3];
        for (const uint8_t* block = blocks; block != end; block += block_size) {
            first0 += word_at(block);
            first1 += word_at(block + 8);
            first2 += word_at(block + 16);
            first3 += word_at(block + 24);
            // Adding the running first sum makes order count: words 1, 2 give a second sum of 1 +
            // 3 = 4, but 2, 1 give 2 + 3 = 5. Overflow wraps modulo 2^64.
            second0 += first0;
            second1 += first1;
            second2 += first2;
            second3 += first3;
        }
        first_[0] = first0;
        first_[1] = first1;
        first_[2] = first2;
        first_[3] = first3;
        second_[0] = second0;
        second_[1] = second1;
        second_[2] = second2;
        second_[3] = second3;
    }
}

template <size_t Lanes>
void basic_text_digest<Lanes>::add(text_view bytes) {
    size_ += bytes.size;
    if constexpr (lanes == 0) return;
    if (pending_size_ != 0) {
        // With 32-byte blocks, 30 bytes pending and 10 added, 2 complete the block and 8 become
        // the new remainder.
        text_view part = bytes.substr(0, block_size - pending_size_);
        copy_bytes(pending_ + pending_size_, part);
        pending_size_ += part.size;
        bytes = bytes.from(part.size);
        // Returning here keeps the copy below from overwriting the unfinished block from its
        // start.
        if (pending_size_ < block_size) return;
        add_blocks(pending_, 1);
        pending_size_ = 0;
    }
    size_t whole = bytes.size / block_size;
    if (whole != 0) add_blocks(bytes.data, whole);
    bytes = bytes.from(whole * block_size);
    copy_bytes(pending_, bytes);
    pending_size_ = bytes.size;
}

template <size_t Lanes>
bool basic_text_digest<Lanes>::operator==(const basic_text_digest& other) const {
    if constexpr (lanes == 0) return false;
    if (size_ != other.size_ || pending_size_ != other.pending_size_) return false;
    for (size_t lane = 0; lane < lanes; ++lane) {
        if (first_[lane] != other.first_[lane] || second_[lane] != other.second_[lane]) {
            return false;
        }
    }
    // The sums leave out the unfinished block, so its bytes are compared themselves.
    return equal({pending_, pending_size_}, {other.pending_, other.pending_size_});
}

template class basic_text_digest<0>;
template class basic_text_digest<4>;

}  // namespace brimzel
