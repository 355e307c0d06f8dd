// Sequential files in whole blocks, above the platform's read and write.
#pragma once

#include "backend_limits.h"
#include "platform/platform.h"

namespace brimzel {

class input_file {
public:
    [[nodiscard]] status open(platform& system, text_view name);
    [[nodiscard]] status close(platform& system);
    [[nodiscard]] bool is_open() const { return open_; }
    [[nodiscard]] file_handle handle() const { return handle_; }

    // The next byte, without taking it; `at_end` when the file has no more.
    [[nodiscard]] status peek(platform& system, uint8_t& byte, bool& at_end);

    // The bytes buffered and not yet taken, which the caller may change in
    // place; empty only at the physical end once fill() has been called.
    [[nodiscard]] byte_span unread() { return {buffer_ + start_, count_ - start_}; }
    void take(size_t count) { start_ += count; }
    [[nodiscard]] status fill(platform& system);
    // Moves the unread bytes to the start of the buffer and reads behind
    // them until the buffer is full or the file has no more; `added` is how
    // many bytes came. A part-read line stays whole, and no byte is read
    // twice.
    [[nodiscard]] status refill(platform& system, size_t& added);
    static constexpr size_t capacity = limits::file_block_size;

private:
    file_handle handle_;
    bool open_ = false;
    size_t start_ = 0;
    size_t count_ = 0;
    uint8_t buffer_[limits::file_block_size] = {};
};

// Inline, so that a build whose buffer never holds the longest line, and
// so never calls it, carries no copy of it.
inline status input_file::refill(platform& system, size_t& added) {
    const size_t kept = count_ - start_;
    if (start_ != 0 && kept != 0) __builtin_memmove(buffer_, buffer_ + start_, kept);
    start_ = 0;
    count_ = kept;
    added = 0;
    while (count_ < sizeof buffer_) {
        size_t count = 0;
        BRIMZEL_TRY(system.read(handle_, {buffer_ + count_, sizeof buffer_ - count_}, count));
        if (count == 0) break;
        count_ += count;
        added += count;
    }
    return status::ok;
}

// Whether closing a file waits until it is on stable storage.
enum class durability : uint8_t { as_written, committed };

class output_file {
public:
    [[nodiscard]] status open(platform& system, text_view name, file_handle other);
    // Writes out what is buffered, then closes; a committed file is on
    // stable storage, every byte of it, before it is closed.
    [[nodiscard]] status close(platform& system, durability wanted);
    [[nodiscard]] bool is_open() const { return open_; }

    [[nodiscard]] status write(platform& system, text_view bytes);

private:
    [[nodiscard]] status write_out(platform& system);

    file_handle handle_;
    bool open_ = false;
    size_t count_ = 0;
    uint8_t buffer_[limits::file_block_size] = {};
};

}  // namespace brimzel
