#include "child_tail.h"

#include "../../backend_limits.h"

namespace brimzel::dos {

// The child's tail: its length, "/C ", the command and a CR.
status build_child_tail(const copy_command& command, bool has_full_path_call,
                        text_view destination_full_path, child_tail& tail) {
    static constexpr text_constant switch_text{"/C "};
    static_assert(1 + switch_text.size + limits::max_copy_command_size + 1 <= sizeof tail);
    if (command.command_line.size > limits::max_copy_command_size) return status::failed;
    size_t length = switch_text.size + command.command_line.size;
    // The 1984 DOS 2 COMMAND.COM run as a child copies nothing when the
    // command ends in a redirection to NUL; its output goes to NUL already.
    if (!has_full_path_call) length -= command.redirection.size;
    tail[0] = static_cast<uint8_t>(length);
    copy_bytes(tail + 1, switch_text);
    copy_bytes(tail + 1 + switch_text.size,
               command.command_line.substr(0, length - switch_text.size));
    tail[1 + length] = carriage_return;
    // DOS takes either slash between components, but COMMAND.COM reads
    // "/" as the start of a switch: the destination gets backslashes.
    uint8_t* destination =
        tail + 1 + switch_text.size + (command.destination.data - command.command_line.data);
    for (size_t i = 0; i < command.destination.size; ++i) {
        if (destination[i] == '/') destination[i] = '\\';
    }
    // The 1984 COMMAND.COM cuts a destination of more than about 80 bytes
    // short, and MS-DOS 4.00's COPY refuses one longer than a path, while a
    // name of redundant parts (".\.\DATA.TXT") may be that long: it gets
    // the file's full path when that is shorter, and no full path is.
    const text_view full_path = destination_full_path;
    if (full_path.size < command.destination.size) {
        copy_bytes(destination, full_path);
        // What followed the destination in the tail, from the command itself.
        if (has_full_path_call) copy_bytes(destination + full_path.size, command.redirection);
        length -= command.destination.size - full_path.size;
        tail[0] = static_cast<uint8_t>(length);
        tail[1 + length] = carriage_return;
    }
    return status::ok;
}

}  // namespace brimzel::dos
