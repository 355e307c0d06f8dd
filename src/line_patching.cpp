#include "line_patching.h"

#include "apart_patching.h"
#include "byte_scan.h"
#include "file_names.h"

namespace brimzel {
namespace {

inline constexpr text_constant line_end{"\r\n"};

[[nodiscard]] bool matches_at(text_view line, size_t position, text_view search) {
    return equal(line.slice(position, search.size), search);
}

// The index of the first CR or end-of-input byte, or bytes.size.
[[nodiscard]] size_t find_line_stop(text_view bytes) {
    return find_either_byte(bytes, carriage_return, end_of_input);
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

// The length of the next line when it, its CR and the byte after the CR all
// lie in the unread part of the buffer; else none.
[[nodiscard]] bool find_whole_line(input_file& input, size_t& length) {
    text_view unread = input.unread().view();
    length = find_line_stop(unread);
    return length + 1 < unread.size && unread[length] == carriage_return &&
           unread[length + 1] != end_of_input;
}

// After a match at `start`, when a patched window still matches all but the
// last byte of the search text, every further byte equal to that last byte
// is one more match, one position on. Each such match writes the patch's
// first byte at its own start and leaves the rest to the next, so a run of
// them comes to a fill and one patch at the end. Returns where the scan
// goes on, with all but one byte matched as before.
[[nodiscard]] size_t patch_run(byte_span line, size_t start, size_t position,
                               const prepared_patch& patch) {
    const uint8_t last = patch.search[patch.search.size - 1];
    size_t end = position;
    while (end < line.size && line.data[end] == last) ++end;
    size_t more = end - position;
    if (more == 0) return position;
    __builtin_memset(line.data + start, patch.patch[0], more);
    write_patch(line.data + start + more, patch.patch);
    return end;
}

// From a place where the search text's first and last bytes fit, follows
// the prefix table byte by byte, patching each match, until no part of a
// match is left; returns that place, where the next match can start at the
// earliest. Patches land only before it. Over several lines at once, a
// window that starts right after a CR starts at the dropped byte of a line
// end and is no match; the search text holds no CR (else nothing matches),
// so no other window spans two lines.
[[nodiscard]] size_t follow_matches(byte_span line, const prepared_patch& patch,
                                    bool several_lines, size_t candidate) {
    const text_view search = patch.search;
    size_t position = candidate + 1;
    size_t matched = 1;
    while (true) {
        if (matched == search.size) {
            size_t start = position - search.size;
            if (several_lines && start > 0 && line.data[start - 1] == carriage_return) {
                matched = patch.fallback[matched - 1];
            } else {
                write_patch(line.data + start, patch.patch);
                matched = patch.matched_after_patch;
                if (matched + 1 == search.size) position = patch_run(line, start, position, patch);
            }
            if (matched == 0) return position;
        }
        if (position == line.size) return position;
        uint8_t byte = line.data[position++];
        while (matched > 0 && byte != search[matched]) matched = patch.fallback[matched - 1];
        if (byte == search[matched]) ++matched;
        if (matched == 0) return position;
    }
}

// The scan of patch_line: a skip, a block at a time, to each place where a
// match may start, and the prefix table from there; or, where the build has
// vectors and matches lie apart, the compare of each chunk's places with
// the whole search text.
void patch_bytes(byte_span line, const prepared_patch& patch, bool several_lines) {
    const text_view search = patch.search;
    if (patch.changes_nothing || search.size > line.size) return;
#if BRIMZEL_VECTOR_BLOCKS
    if (patch.matches_apart) return patch_apart(line, patch, several_lines);
#endif
    for_each_byte_pair(line.view(), search[0], search.size - 1, search[search.size - 1], 0,
                       [&](size_t candidate) {
                           return follow_matches(line, patch, several_lines, candidate);
                       });
}

// How a run of whole lines in the buffer ended.
enum class lines_end : uint8_t { need_more, input_ended, failed };

// Walks the whole lines at the start of `unread`: each one, its CR and the
// byte after it all in the buffer. That byte is made an LF, so the run's
// bytes are the output's. Stops before a line that is not all there, after
// a line followed by the end-of-input byte, or at a line that fails (too
// long, or ended by the end-of-input byte); `length` is the run's size.
[[nodiscard]] lines_end walk_whole_lines(byte_span unread, size_t longest, size_t& length) {
    lines_end end = lines_end::need_more;
    size_t position = 0;  // where the next line starts
    length = 0;
    auto take_line = [&](size_t stop) {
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
        return position;
    };
    for_each_either_byte(unread.view(), carriage_return, end_of_input, 0, take_line);
    return end;
}

// Lines that lie whole in the input buffer are patched there, many at a
// time, and written from there; a line that does not is read into storage
// where the buffer is too small for the longest line, or at the end.
[[nodiscard]] status pass_lines(platform& system, pass_files& files, const run_fields& fields,
                                pass_storage& storage) {
    prepared_patch patch =
        prepare_patch(fields.search_text, fields.replacement_text, storage.patch_table);
    bool at_end = false;
    while (true) {
        byte_span unread = files.input.unread();
        size_t length = 0;
        lines_end end = walk_whole_lines(unread, sizeof storage.line, length);
        if (length > 0) {
            byte_span lines{unread.data, length};
            patch_lines(lines, patch);
            BRIMZEL_TRY(files.temporary.write(system, lines.view()));
            files.input.take(length);
        }
        if (end == lines_end::failed) return status::failed;
        if (end == lines_end::input_ended) return status::ok;
        if (length > 0) {
            // The end test after the run's last line; the next walk takes
            // what the buffer holds now.
            BRIMZEL_TRY(is_at_end(system, files.input, at_end));
            if (at_end) return status::ok;
            continue;
        }
        // The first line, or one that runs past the end of the buffer. Where
        // the buffer holds the longest line, the line's start moves to the
        // front and the rest is read behind it, so the walk takes it whole
        // from the buffer as it does every other line.
        if constexpr (input_file::capacity >= max_text_size + 2) {
            size_t added = 0;
            BRIMZEL_TRY(files.input.refill(system, added));
            if (added > 0) continue;
        }
        byte_span line;
        BRIMZEL_TRY(read_line(system, files.input, {storage.line, sizeof storage.line}, line));
        patch_line(line, patch);
        BRIMZEL_TRY(write_line(system, files.temporary, line.view()));
        BRIMZEL_TRY(is_at_end(system, files.input, at_end));
        if (at_end) return status::ok;
    }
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

void patch_line(byte_span line, const prepared_patch& patch) { patch_bytes(line, patch, false); }

void patch_lines(byte_span lines, const prepared_patch& patch) {
    if (!patch.patch_holds_line_end) {
        patch_bytes(lines, patch, true);
        return;
    }
    // A patch may write a CR into a line, so each line is found before any
    // patch lands in it, and patched alone.
    size_t start = 0;
    while (start < lines.size) {
        size_t end = start + find_line_stop(lines.view().from(start));
        patch_bytes({lines.data + start, end - start}, patch, false);
        start = end + 2;
    }
}

status read_line(platform& system, input_file& input, byte_span storage, byte_span& line) {
    size_t whole = 0;
    if (find_whole_line(input, whole)) {
        if (whole > storage.size) return status::failed;
        line = {input.unread().data, whole};
        input.take(whole + 2);
        return status::ok;
    }
    size_t length = 0;
    while (true) {
        if (input.unread().view().empty()) {
            BRIMZEL_TRY(input.fill(system));
            if (input.unread().view().empty()) return status::failed;
        }
        text_view bytes = input.unread().view();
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
                  pass_storage& storage) {
    BRIMZEL_TRY(open_named_file(system, files.input, fields.file_name));
    BRIMZEL_TRY(files.temporary.open(system, temporary_file_name, files.input.handle()));
    BRIMZEL_TRY(pass_lines(system, files, fields, storage));
    BRIMZEL_TRY(files.input.close(system));
    return files.temporary.close(system, true);
}

}  // namespace brimzel
