// The pass over the named file: every line read, patched and written to the
// temporary file.
#pragma once

#include "buffered_file.h"
#include "command_fields.h"
#include "prepared_patch.h"

namespace brimzel {

inline constexpr text_constant temporary_file_name{"temp.tf_"};

// The two files of the pass; whatever is still open when a run fails is
// closed by the failure trap.
struct pass_files {
    input_file input;
    output_file temporary;
};

// Overwrites each occurrence of `search` in `line` with the first
// min(search.size, replacement.size) bytes of `replacement`, scanning one
// byte on after every position, the line's own changes included. This is
// the rule as it reads; the pass uses the overload below.
void patch_line(byte_span line, text_view search, text_view replacement);

// The same result in time linear in the line's length, for the pass: the
// scan skips, a chunk of bytes at a time, to where the search text's first
// and last bytes could both fit, and follows the prefix table from there.
void patch_line(byte_span line, const prepared_patch& patch);

// patch_line on each of `lines`, laid out as in the input (each line, its CR,
// then the byte after the CR made an LF), in one scan where it can be.
void patch_lines(byte_span lines, const prepared_patch& patch);

// What the pass keeps besides its files: a line that did not lie whole in
// the input buffer, and the search text's table.
struct pass_storage {
    uint8_t line[max_text_size] = {};
    patch_table_storage patch_table;
};

// The bytes before the next CR, with the CR and the one byte after it taken.
// Fails when the input ends, or an end-of-input byte comes, before that byte,
// and when the line is longer than `storage`. The line is where it lies in
// the input buffer when it lies there whole, else copied into `storage`;
// either way it may be patched in place until the next read.
[[nodiscard]] status read_line(platform& system, input_file& input, byte_span storage,
                               byte_span& line);

[[nodiscard]] status write_line(platform& system, output_file& output, text_view line);

// True when the input has no next byte or the next byte ends the input.
[[nodiscard]] status is_at_end(platform& system, input_file& input, bool& at_end);

// Opens both files, patches every line of the named file into the temporary
// file, and closes both, the temporary file committed to stable storage.
[[nodiscard]] status patch_file(platform& system, pass_files& files, const run_fields& fields,
                                pass_storage& storage);

}  // namespace brimzel
