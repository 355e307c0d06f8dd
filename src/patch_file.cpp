#include "patch_file.h"

#include "file_names.h"
#include "line_reader.h"
#include "patch_line.h"

namespace brimzel {
namespace {

inline constexpr text_constant line_end{"\r\n"};

[[nodiscard]] status write_line(platform& system, output_file& output, text_view line) {
    BRIMZEL_TRY(output.write(system, line));
    return output.write(system, line_end);
}

[[nodiscard]] status open_named_file(platform& system, input_file& input, text_view name,
                                     lead_byte_table lead_bytes) {
    if (!is_valid_file_name(name, lead_bytes)) return status::failed;
    size_t full_path_size = 0;
    BRIMZEL_TRY(system.measure_full_path(name, full_path_size));
    if (full_path_size > max_full_path_size) return status::failed;
    return input.open(system, name);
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
        if constexpr (input_file::holds_longest_line) {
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

status patch_file(platform& system, pass_files& files, const run_fields& fields,
                  pass_storage& storage) {
    BRIMZEL_TRY(open_named_file(system, files.input, fields.file_name, fields.lead_bytes));
    BRIMZEL_TRY(files.temporary.open(system, temporary_file_name, files.input.handle()));
    BRIMZEL_TRY(pass_lines(system, files, fields, storage));
    BRIMZEL_TRY(files.input.close(system));
    return files.temporary.finish(system);
}

}  // namespace brimzel
