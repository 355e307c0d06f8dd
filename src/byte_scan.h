// Finding bytes a chunk at a time (sixteen bytes where the machine has vector
// registers, a word where it has not): the pass spends most of its time
// looking for line ends and for where the search text may start.
#pragma once

#include "text.h"

namespace brimzel {

// The first index i at or after `start` where text[i] is `first` and
// text[i + distance] is `last`, else text.size: where a text that begins
// with `first` and ends with `last`, distance + 1 bytes long, may start.
[[nodiscard]] size_t find_byte_pair_from(text_view text, size_t start, uint8_t first,
                                         size_t distance, uint8_t last);

// The index of the first `a` or `b` in `text`, else text.size.
[[nodiscard]] size_t find_either_byte(text_view text, uint8_t a, uint8_t b);

}  // namespace brimzel
