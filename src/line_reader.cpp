#include "line_reader.h"

#include "byte_scan.h"

namespace brimzel {
namespace {

[[nodiscard]] status take_byte_after_carriage_return(platform& system, input_file& input) {
    uint8_t byte = 0;
    bool at_end = false;
    BRIMZEL_TRY(input.peek(system, byte, at_end));
    if (at_end || byte == end_of_input) return status::failed;
    input.take(1);
    return status::ok;
}

}  // namespace

lines_end walk_whole_lines(byte_span unread, size_t longest, size_t& length) {
    lines_end end = lines_end::need_more;
    size_t position = 0;  // where the next line starts
    length = 0;
    auto take_line = [&](size_t stop) {
        // The byte after the stop is not in the buffer yet, so nothing is decided: "ab\r\ncd\r"
        // gives length 4 and need_more.
        if (stop + 1 >= unread.size) return unread.size;
        if (unread.data[stop] == end_of_input || unread.data[stop + 1] == end_of_input ||
            stop - position > longest) {
            end = lines_end::failed;
            return unread.size;
        }
        unread.data[stop + 1] = line_feed;
        position = stop + 2;
        length = position;
        if (position < unread.size && unread.data[position] == end_of_input) {
            end = lines_end::input_ended;
            return unread.size;
        }
        // The scan resumes past the dropped byte, so a second CR in "a\r\rb" ends no line.
        return position;
    };
    for_each_either_byte(unread.view(), carriage_return, end_of_input, 0, take_line);
    return end;
}

status read_line(platform& system, input_file& input, byte_span storage, byte_span& line) {
    size_t length = 0;
    while (true) {
        if (input.unread().view().empty()) {
            BRIMZEL_TRY(input.fill(system));
            if (input.unread().view().empty()) return status::failed;
        }
        text_view bytes = input.unread().view();
        size_t stop = find_line_stop(bytes);
        // `length` never exceeds storage.size, so the subtraction cannot wrap.
        if (stop > storage.size - length) return status::failed;
        copy_bytes(storage.data + length, bytes.substr(0, stop));
        length += stop;
        input.take(stop);
        if (stop == bytes.size) continue;
        if (bytes[stop] == end_of_input) return status::failed;
        input.take(1);
        break;
    }
    // The CR may have been the buffer's last byte, so the next one is peeked, not read from
    // `bytes`.
    BRIMZEL_TRY(take_byte_after_carriage_return(system, input));
    line = {storage.data, length};
    return status::ok;
}

status is_at_end(platform& system, input_file& input, bool& at_end) {
    uint8_t byte = 0;
    BRIMZEL_TRY(input.peek(system, byte, at_end));
    at_end = at_end || byte == end_of_input;
    return status::ok;
}

}  // namespace brimzel
