// Files opened, read, written, committed and closed through INT 21h, the
// reads and writes through the far buffers when the program has them
// (dos_platform's members, in dos_io.cpp); and the open and close the
// layer's other parts share, with the access modes an open takes in AL.
#pragma once

#include <stdint.h>

#include "../../status.h"

namespace brimzel::dos {

inline constexpr uint32_t read_access = 0x00;
inline constexpr uint32_t write_access = 0x01;

// INT 21h 3Dh on `asciz`, with `mode` in AL.
[[nodiscard, gnu::noinline]] status open_asciz(const char* asciz, uint32_t mode, uint32_t& handle);
// INT 21h 3Eh. False when DOS refused.
[[gnu::noinline]] bool close_handle(uint32_t handle);

}  // namespace brimzel::dos
