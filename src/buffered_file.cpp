#include "buffered_file.h"

namespace brimzel {

status input_file::open(platform& system, text_view name) {
    start_ = 0;
    count_ = 0;
    BRIMZEL_TRY(system.open_for_reading(name, handle_));
    open_ = true;
    return status::ok;
}

status input_file::close(platform& system) {
    open_ = false;
    return system.close(handle_);
}

status input_file::fill(platform& system) {
    start_ = lead_room;
    count_ = lead_room;
    size_t count = 0;
    BRIMZEL_TRY(system.read(handle_, {buffer_ + lead_room, capacity}, count));
    count_ += count;
    return status::ok;
}

status input_file::peek(platform& system, uint8_t& byte, bool& at_end) {
    if (start_ == count_) BRIMZEL_TRY(fill(system));
    at_end = start_ == count_;
    byte = at_end ? 0 : buffer_[start_];
    return status::ok;
}

status output_file::open(platform& system, text_view name, file_handle other) {
    count_ = 0;
    written_ = {};
    BRIMZEL_TRY(system.open_for_writing(name, other, handle_));
    open_ = true;
    return status::ok;
}

// The digest takes the bytes while they are still in the cache.
status output_file::hand_over(platform& system, text_view bytes) {
    written_.add(bytes);
    return system.write(handle_, bytes);
}

status output_file::write_out(platform& system) {
    size_t count = count_;
    count_ = 0;
    return hand_over(system, {buffer_, count});
}

status output_file::write(platform& system, text_view bytes) {
    // A large piece goes out as it is, after what is buffered, rather than
    // through the buffer.
    if (bytes.size >= sizeof buffer_ / 2) {
        if (count_ != 0) BRIMZEL_TRY(write_out(system));
        return hand_over(system, bytes);
    }
    while (!bytes.empty()) {
        size_t room = sizeof buffer_ - count_;
        text_view part = bytes.substr(0, room);
        copy_bytes(buffer_ + count_, part);
        count_ += part.size;
        bytes = bytes.from(part.size);
        if (count_ == sizeof buffer_) BRIMZEL_TRY(write_out(system));
    }
    return status::ok;
}

status output_file::finish(platform& system) {
    if (count_ != 0) BRIMZEL_TRY(write_out(system));
    return system.commit(handle_);
}

// The file is closed whatever happens, so that a failure never leaves it
// open for the failure trap to close a second time.
status output_file::close(platform& system, durability wanted) {
    open_ = false;
    status written = count_ == 0 ? status::ok : write_out(system);
    if (written == status::ok && wanted == durability::committed) written = system.commit(handle_);
    status closed = system.close(handle_);
    return written == status::ok ? closed : written;
}

}  // namespace brimzel
