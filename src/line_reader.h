// The named file's lines, as the input's grammar has them:
//   - a line is the bytes before a CR (0x0D), which ends it and is not part
//     of it; any other byte but 0x1A is data, NUL and a lone LF included;
//   - the one byte after the CR is read and dropped, whatever it is (in a
//     CR LF file, the LF); it must be there, and must not be 0x1A;
//   - the input ends at its physical end or at its first 0x1A byte, and is
//     looked at for its end only after a whole line: an input that ends, or
//     meets 0x1A, inside a line or in place of the dropped byte fails, so an
//     empty input does too;
//   - a line holds at most max_text_size (32,767) bytes.
// The grammar is read here and nowhere else. The layout a walk leaves (each
// line, its CR, then an LF) is relied on in two more places: the scans of
// several lines at once (line_layout::several_lines, in patch_line.cpp and
// patch_apart.h) treat a place right after a CR as the start of no match and
// step over the two bytes, and patch_file.cpp writes CR LF after a line read
// alone.
#pragma once

#include "buffered_file.h"
#include "line_layout.h"

namespace brimzel {

// How a run of whole lines at the start of the buffer ended.
enum class lines_end : uint8_t { need_more, input_ended, failed };

// Walks the whole lines at the start of `unread`: each one, its CR and the
// byte after it all in the buffer. That byte is made an LF, so the run's
// bytes are the output's. Stops before a line that is not all there, after
// a line followed by the end-of-input byte, or at a line that fails (longer
// than `longest`, or ended by the end-of-input byte); `length` is the
// run's size.
[[nodiscard]] lines_end walk_whole_lines(byte_span unread, size_t longest, size_t& length);

// The next line, copied into `storage`, with its CR and the byte after it
// taken. Fails as the grammar says, and when the line is longer than
// `storage`.
[[nodiscard]] status read_line(platform& system, input_file& input, byte_span storage,
                               byte_span& line);

// True when the input has no next byte or the next byte ends the input.
[[nodiscard]] status is_at_end(platform& system, input_file& input, bool& at_end);

}  // namespace brimzel
