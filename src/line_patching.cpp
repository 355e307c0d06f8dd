#include "line_patching.h"

#include "file_names.h"

namespace brimzel {
namespace {

inline constexpr text_constant line_end{"\r\n"};

[[nodiscard]] bool matches_at(text_view line, size_t position, text_view search) {
    return equal(line.slice(position, search.size), search);
}

// The index of the first CR or end-of-input byte, or bytes.size.
[[nodiscard]] size_t find_line_stop(text_view bytes) {
    size_t index = 0;
    while (index < bytes.size && bytes[index] != carriage_return && bytes[index] != end_of_input) {
        ++index;
    }
    return index;
}

[[nodiscard]] status take_byte_after_carriage_return(platform& system, input_file& input) {
    uint8_t byte = 0;
    bool at_end = false;
    BRIMZEL_TRY(input.peek(system, byte, at_end));
    if (at_end || byte == end_of_input) return status::failed;
    input.take(1);
    return status::ok;
}

[[nodiscard]] status open_named_file(platform& system, input_file& input, text_view name) {
    if (!is_valid_file_name(name)) return status::failed;
    size_t full_path_size = 0;
    BRIMZEL_TRY(system.measure_full_path(name, full_path_size));
    if (full_path_size > max_full_path_size) return status::failed;
    return input.open(system, name);
}

}  // namespace

void patch_line(byte_span line, text_view search, text_view replacement) {
    size_t copied = search.size < replacement.size ? search.size : replacement.size;
    if (copied == 0 || search.size > line.size) return;
    text_view patch = replacement.slice(0, copied);
    for (size_t position = 0; position + search.size <= line.size; ++position) {
        if (matches_at(line.view(), position, search)) copy_bytes(line.data + position, patch);
    }
}

status read_line(platform& system, input_file& input, byte_span storage, text_view& line) {
    size_t length = 0;
    while (true) {
        if (input.buffered().empty()) {
            BRIMZEL_TRY(input.fill(system));
            if (input.buffered().empty()) return status::failed;
        }
        text_view bytes = input.buffered();
        size_t stop = find_line_stop(bytes);
        if (stop > storage.size - length) return status::failed;
        copy_bytes(storage.data + length, bytes.slice(0, stop));
        length += stop;
        input.take(stop);
        if (stop == bytes.size) continue;
        if (bytes[stop] == end_of_input) return status::failed;
        input.take(1);
        break;
    }
    BRIMZEL_TRY(take_byte_after_carriage_return(system, input));
    line = {storage.data, length};
    return status::ok;
}

status write_line(platform& system, output_file& output, text_view line) {
    BRIMZEL_TRY(output.write(system, line));
    return output.write(system, line_end);
}

status is_at_end(platform& system, input_file& input, bool& at_end) {
    uint8_t byte = 0;
    BRIMZEL_TRY(input.peek(system, byte, at_end));
    at_end = at_end || byte == end_of_input;
    return status::ok;
}

status patch_file(platform& system, pass_files& files, const run_fields& fields,
                  byte_span line_storage) {
    BRIMZEL_TRY(open_named_file(system, files.input, fields.file_name));
    BRIMZEL_TRY(files.temporary.open(system, temporary_file_name, files.input.handle()));
    bool at_end = false;
    while (!at_end) {
        text_view line;
        BRIMZEL_TRY(read_line(system, files.input, line_storage, line));
        patch_line({line_storage.data, line.size}, fields.search_text, fields.replacement_text);
        BRIMZEL_TRY(write_line(system, files.temporary, line));
        BRIMZEL_TRY(is_at_end(system, files.input, at_end));
    }
    BRIMZEL_TRY(files.input.close(system));
    return files.temporary.close(system, true);
}

}  // namespace brimzel
