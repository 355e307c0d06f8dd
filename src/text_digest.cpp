#include "text_digest.h"

namespace brimzel {

void text_digest::add_blocks(const uint8_t* blocks, size_t count) {
    uint64_t first[lanes];
    uint64_t second[lanes];
    for (size_t lane = 0; lane < lanes; ++lane) {
        first[lane] = first_[lane];
        second[lane] = second_[lane];
    }
    for (size_t block = 0; block < count; ++block) {
        for (size_t lane = 0; lane < lanes; ++lane) {
            uint64_t word;
            __builtin_memcpy(&word, blocks + block * block_size + lane * sizeof word, sizeof word);
            first[lane] += word;
            second[lane] += first[lane];
        }
    }
    for (size_t lane = 0; lane < lanes; ++lane) {
        first_[lane] = first[lane];
        second_[lane] = second[lane];
    }
}

void text_digest::add(text_view bytes) {
    size_ += bytes.size;
    if (pending_size_ != 0) {
        text_view part = bytes.substr(0, block_size - pending_size_);
        copy_bytes(pending_ + pending_size_, part);
        pending_size_ += part.size;
        bytes = bytes.from(part.size);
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

bool text_digest::operator==(const text_digest& other) const {
    if (size_ != other.size_ || pending_size_ != other.pending_size_) return false;
    for (size_t lane = 0; lane < lanes; ++lane) {
        if (first_[lane] != other.first_[lane] || second_[lane] != other.second_[lane]) {
            return false;
        }
    }
    return equal({pending_, pending_size_}, {other.pending_, other.pending_size_});
}

}  // namespace brimzel
