// What the reader of the input and the patcher both know of how lines lie:
// where a line stops, and whether the bytes a scan is given are one line or
// several laid out as the walk over the input leaves them (each line, its
// CR, then the byte after the CR made an LF).
#pragma once

#include "byte_scan.h"

namespace brimzel {

enum class line_layout : uint8_t { one_line, several_lines };

// The index of the first CR or end-of-input byte, or bytes.size.
[[nodiscard]] inline size_t find_line_stop(text_view bytes) {
    return find_either_byte(bytes, carriage_return, end_of_input);
}

}  // namespace brimzel
