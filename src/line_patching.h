// The pass over the named file: every line read, patched and written to the
// temporary file.
#pragma once

#include "buffered_file.h"
#include "command_fields.h"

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
// byte on after every position, the line's own changes included.
void patch_line(byte_span line, text_view search, text_view replacement);

// The bytes before the next CR, with the CR and the one byte after it taken.
// Fails when the input ends, or an end-of-input byte comes, before that byte,
// and when the line does not fit in `storage`.
[[nodiscard]] status read_line(platform& system, input_file& input, byte_span storage,
                               text_view& line);

[[nodiscard]] status write_line(platform& system, output_file& output, text_view line);

// True when the input has no next byte or the next byte ends the input.
[[nodiscard]] status is_at_end(platform& system, input_file& input, bool& at_end);

// Opens both files, patches every line of the named file into the temporary
// file, and closes both, the temporary file committed to stable storage.
[[nodiscard]] status patch_file(platform& system, pass_files& files, const run_fields& fields,
                                byte_span line_storage);

}  // namespace brimzel
