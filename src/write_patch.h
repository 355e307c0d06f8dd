// Writing one patch over one match, the step every scan of a line ends in.
#pragma once

#include "scan_blocks.h"
#include "text.h"

namespace brimzel {

template <size_t size>
inline void copy_fixed(uint8_t* to, const uint8_t* from) {
    __builtin_memcpy(to, from, size);
}

// Writes a patch with two moves of a size known at compile time, the second
// ending where the patch ends, up to 32 bytes; a call of the library's copy
// for each match was most of the cost of a dense run. The MS-DOS build
// keeps the one copy, for its size.
inline void write_patch(uint8_t* to, text_view patch) {
#if BRIMZEL_VECTOR_BLOCKS
    const size_t size = patch.size;
    const uint8_t* from = patch.data;
    if (size > 32) {
        copy_bytes(to, patch);
    } else if (size >= 16) {
        copy_fixed<16>(to, from);
        copy_fixed<16>(to + size - 16, from + size - 16);
    } else if (size >= 8) {
        copy_fixed<8>(to, from);
        copy_fixed<8>(to + size - 8, from + size - 8);
    } else if (size >= 4) {
        copy_fixed<4>(to, from);
        copy_fixed<4>(to + size - 4, from + size - 4);
    } else if (size >= 2) {
        copy_fixed<2>(to, from);
        copy_fixed<2>(to + size - 2, from + size - 2);
    } else if (size == 1) {
        *to = *from;
    }
#else
    copy_bytes(to, patch);
#endif
}

}  // namespace brimzel
