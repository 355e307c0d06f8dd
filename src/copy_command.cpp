/*
 * Checks the length and the destination's bytes before anything is written, then appends the
 * pieces in order and keeps a view of each. The views point into the caller's storage, which must
 * outlive the command.
 */
#include "copy_command.h"

namespace brimzel {
namespace {

class command_writer {
public:
    explicit command_writer(copy_command_storage& storage) : storage_(storage) {}

    // The view of what `bytes` became inside the command.
    text_view append(text_view bytes) {
        uint8_t* start = storage_.bytes + size_;
        copy_bytes(start, bytes);
        size_ += bytes.size;
        return {start, bytes.size};
    }
    [[nodiscard]] text_view written() const { return {storage_.bytes, size_}; }

private:
    copy_command_storage& storage_;
    size_t size_ = 0;
};

inline constexpr text_constant command_start{"copy "};
inline constexpr text_constant command_end{" >nul"};

[[nodiscard]] bool copy_cannot_carry(text_view name) {
    for (size_t i = 0; i < name.size; ++i) {
        if (limits::copy_command_cannot_carry(name[i])) return true;
    }
    return false;
}

}  // namespace

status build_copy_command(text_view source, text_view destination, copy_command_storage& storage,
                          copy_command& command) {
    size_t fixed = command_start.size + source.size + 1 + command_end.size;
    // append() checks no bounds, so the length is settled here first. With an 8-byte source, fixed
    // is 5 + 8 + 1 + 5 = 19, and a limit of 124 leaves 105 bytes for the destination.
    if (destination.size > max_copy_command_size - fixed) return status::failed;
    if (copy_cannot_carry(destination)) return status::failed;
    command_writer writer(storage);
    writer.append(command_start);
    command.source = writer.append(source);
    writer.append(literal(" "));
    command.destination = writer.append(destination);
    command.redirection = writer.append(command_end);
    command.command_line = writer.written();
    return status::ok;
}

}  // namespace brimzel
