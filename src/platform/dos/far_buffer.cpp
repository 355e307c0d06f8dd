/*
 * Gathers one file's bytes in a far segment, so that DOS is called only when a read finds it used
 * up, or a write finds it full or flush is called. attach must come first, as it resets the
 * positions that reads and writes share.
 */
#include "far_buffer.h"

#include "dos_calls.h"

namespace brimzel::dos {
namespace {

inline constexpr uint32_t read_function = 0x3F00;
inline constexpr uint32_t write_function = 0x4000;

}  // namespace

void far_buffer::attach(uint16_t segment, uint16_t size, uint32_t handle) {
    handle_ = handle;
    segment_ = segment;
    size_ = size;
    start_ = 0;
    count_ = 0;
    attached_ = true;
}

bool far_buffer::read(byte_span into, size_t& count) {
    if (start_ == count_) {
        uint32_t result = brimzel_dos_far_io(read_function, handle_, segment_, size_);
        if ((result & far_io_failed) != 0) return false;
        start_ = 0;
        count_ = static_cast<uint16_t>(result);
    }
    // May give fewer bytes than asked: with 100 left and 512 wanted, count is 100 and the next
    // call refills.
    count = count_ - start_;
    if (count > into.size) count = into.size;
    brimzel_copy_far(segment_, start_, into.data, static_cast<uint32_t>(count));
    start_ = static_cast<uint16_t>(start_ + count);
    return true;
}

bool far_buffer::write(text_view bytes) {
    while (!bytes.empty()) {
        if (count_ == size_ && !flush()) return false;
        size_t part = size_ - count_;
        if (part > bytes.size) part = bytes.size;
        brimzel_copy_to_far(bytes.data, segment_, count_, static_cast<uint32_t>(part));
        count_ = static_cast<uint16_t>(count_ + part);
        bytes = bytes.from(part);
    }
    return true;
}

// A write of no bytes would cut the file at its position, so none is made.
bool far_buffer::flush() {
    if (count_ == 0) return true;
    uint32_t result = brimzel_dos_far_io(write_function, handle_, segment_, count_);
    bool written = result == count_;
    // The buffer is emptied even after a failed or short write, so those bytes are not retried.
    count_ = 0;
    return written;
}

}  // namespace brimzel::dos
