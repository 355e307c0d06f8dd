// The memory the program holds beyond its own segment, and its own block,
// which DOS changes through INT 21h 4Ah (dos_platform's members, in
// memory.cpp).
#pragma once

#include <stdint.h>

#include "dos_calls.h"
#include "dos_layout.h"

namespace brimzel::dos {

inline constexpr uint32_t own_block_paragraphs = BRIMZEL_PROGRAM_PARAGRAPHS;

// INT 21h 4Ah on the program's own block.
[[nodiscard]] inline bool resize_program_block(uint32_t paragraphs, uint32_t& available) {
    registers r;
    r.ax = 0x4A00;
    r.bx = paragraphs;
    bool failed = call_dos(r);
    available = r.bx;
    return !failed;
}

}  // namespace brimzel::dos
