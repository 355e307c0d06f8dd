// Line patching: every occurrence of the search text in a line overwritten
// by the patch, as the rule reads (each position in turn, the line's own
// changes included), in time linear in the line's length.
#pragma once

#include "prepared_patch.h"

namespace brimzel {

// Whether the bytes scanned are one line, or several laid out as in the
// input (each line, its CR, then the byte after the CR made an LF).
enum class line_layout : uint8_t { one_line, several_lines };

// The scan skips, a block at a time, to where the search text's first and
// last bytes could both fit, and follows the prefix table from there; a
// search text whose matches lie apart is compared whole at each place of a
// chunk at once instead.
void patch_line(byte_span line, const prepared_patch& patch);

// patch_line on each of `lines`, laid out as in the input, in one scan
// where it can be.
void patch_lines(byte_span lines, const prepared_patch& patch);

}  // namespace brimzel
