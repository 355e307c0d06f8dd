// Sequential files in whole blocks, above the platform's read and write.
#pragma once

#include "backend_limits.h"
#include "platform/platform.h"
#include "text_digest.h"

namespace brimzel {

class input_file {
public:
    [[nodiscard]] status open(platform& system, text_view name);
    [[nodiscard]] status close(platform& system);
    [[nodiscard]] bool is_open() const { return open_; }
    [[nodiscard]] file_handle handle() const { return handle_; }
    // The whole buffer, for another use once the file is closed.
    [[nodiscard]] byte_span spare_buffer() { return {buffer_, sizeof buffer_}; }

    // The next byte, without taking it; `at_end` when the file has no more.
    [[nodiscard]] status peek(platform& system, uint8_t& byte, bool& at_end);

    // The bytes buffered and not yet taken, which the caller may change in
    // place; empty only at the physical end once fill() has been called.
    [[nodiscard]] byte_span unread() { return {buffer_ + start_, count_ - start_}; }
    void take(size_t count) { start_ += count; }
    [[nodiscard]] status fill(platform& system);
    // Moves the unread bytes to just before the block and reads behind them
    // until the buffer is full or the file has no more; `added` is how many
    // bytes came. A part-read line stays whole, and no byte is read twice.
    [[nodiscard]] status refill(platform& system, size_t& added);
    static constexpr size_t capacity = limits::file_block_size;
    // Whether a block holds the longest line with its CR and the byte after
    // it; only then does refill() keep a part-read line whole in the buffer.
    static constexpr bool holds_longest_line = capacity >= max_text_size + 2;

private:
    // Where a block holds the longest line, the buffer keeps room before
    // the block for a part-read line (its bytes and its CR), so that the
    // read behind it still fills a whole block: a block of long lines is
    // then as large as one of short lines, and every read starts at a
    // multiple of the block size in the file and at the block's place in
    // memory. That place is aligned to 64 bytes: the kernel's copy into
    // memory slows down severalfold when the target sits a few bytes past
    // the source's place in its page.
    static constexpr size_t lead_room = holds_longest_line ? max_text_size + 1 : 0;
    static_assert(lead_room % 64 == 0);

    file_handle handle_;
    bool open_ = false;
    size_t start_ = 0;
    size_t count_ = 0;
    alignas(lead_room == 0 ? 1 : 64) uint8_t buffer_[lead_room + capacity] = {};
};

// Inline, so that a build whose buffer never holds the longest line, and
// so never calls it, carries no copy of it. What is kept is at most the
// room before the block unless the line is too long anyway; such a line
// starts at the front, and the read behind it fills the rest.
inline status input_file::refill(platform& system, size_t& added) {
    const size_t kept = count_ - start_;
    const size_t to = kept <= lead_room ? lead_room - kept : 0;
    if (start_ != to && kept != 0) __builtin_memmove(buffer_ + to, buffer_ + start_, kept);
    start_ = to;
    count_ = to + kept;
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
    // Writes out what is buffered and puts every byte of the file on stable
    // storage, keeping it open.
    [[nodiscard]] status finish(platform& system);
    // Writes out what is buffered, then closes; a committed file is on
    // stable storage, every byte of it, before it is closed.
    [[nodiscard]] status close(platform& system, durability wanted);
    [[nodiscard]] bool is_open() const { return open_; }
    [[nodiscard]] file_handle handle() const { return handle_; }
    // Every byte handed to the platform since the file was opened.
    [[nodiscard]] const text_digest& written() const { return written_; }

    [[nodiscard]] status write(platform& system, text_view bytes);

private:
    [[nodiscard]] status write_out(platform& system);

    [[nodiscard]] status hand_over(platform& system, text_view bytes);

    file_handle handle_;
    bool open_ = false;
    size_t count_ = 0;
    text_digest written_;
    uint8_t buffer_[limits::file_block_size] = {};
};

}  // namespace brimzel
