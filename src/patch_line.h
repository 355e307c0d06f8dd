// Line patching: every occurrence of the search text in a line overwritten
// by the patch, as the rule reads (each position in turn, the line's own
// changes included), in time linear in the line's length.
#pragma once

#include "prepared_patch.h"

namespace brimzel {

// With the scan prepare_patch chose (patch_scan).
void patch_line(byte_span line, const prepared_patch& patch);

// patch_line on each of `lines`, laid out as in the input, in one scan
// where it can be.
void patch_lines(byte_span lines, const prepared_patch& patch);

}  // namespace brimzel
