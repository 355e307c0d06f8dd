// Standard output and standard error pointed at NUL for a while.
#pragma once

#include <stdint.h>

#include "dos_calls.h"
#include "dos_io.h"

namespace brimzel::dos {

// INT 21h 45h, 46h and 3Eh: standard output and standard error are pointed
// at NUL while the command interpreter runs, so that nothing it writes
// (some write a line end even for a copy sent to NUL) reaches the user.
struct quiet_standard_handles {
    uint32_t nul = no_handle;
    uint32_t saved[2] = {no_handle, no_handle};

    static constexpr uint32_t no_handle = 0xFFFF;

    [[nodiscard]] bool silence() {
        static constexpr char nul_name[] = "NUL";
        if (open_asciz(nul_name, write_access, nul) != status::ok) return false;
        for (uint32_t handle = 1; handle <= 2; ++handle) {
            registers copy;
            copy.ax = 0x4500;
            copy.bx = handle;
            if (call_dos(copy)) return false;
            saved[handle - 1] = copy.ax & 0xFFFF;
            if (!point(nul, handle)) return false;
        }
        return true;
    }

    // The user's handles back, whatever silence() got to.
    void restore() {
        for (uint32_t handle = 1; handle <= 2; ++handle) {
            if (saved[handle - 1] == no_handle) continue;
            (void)point(saved[handle - 1], handle);
            (void)close_handle(saved[handle - 1]);
            saved[handle - 1] = no_handle;
        }
        if (nul != no_handle) (void)close_handle(nul);
        nul = no_handle;
    }

private:
    [[nodiscard]] static bool point(uint32_t from, uint32_t to) {
        registers r;
        r.ax = 0x4600;
        r.bx = from;
        r.cx = to;
        return !call_dos(r);
    }
};

}  // namespace brimzel::dos
