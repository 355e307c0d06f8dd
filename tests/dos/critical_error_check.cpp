// CRITERR.COM: installs BRIMZEL.COM's INT 24h handler and raises INT 24h
// directly, since DOSBox raises no critical error of its own, then writes
// to the file its tail names the handler's answer where DOS takes "fail"
// (3), and 1 when, as on DOS 2, the handler unwound to the program, with
// the call failed, through the stack DOS 2 builds for INT 24h (else 0).
#include <stdint.h>

#include "dos_calls.h"

namespace {

using brimzel::dos::call_dos;
using brimzel::dos::offset_of;
using brimzel::dos::registers;

char name[128];
char answer[8];

// The stack of a critical error met inside INT 21h: the caller's return,
// the registers DOS saved at the call, then INT 24h's own return. The
// handler must come back at the caller's return with the carry set.
[[nodiscard]] bool unwinds_to_the_caller() {
    uint32_t ax = 0x0100;
    uint8_t carry = 0;
    asm volatile(
        "pushfw\n\tpushw %%cs\n\tpushw $1f\n\t"
        "pushw %%es\n\tpushw %%ds\n\tpushw %%bp\n\tpushw %%di\n\tpushw %%si\n\t"
        "pushw %%dx\n\tpushw %%cx\n\tpushw %%bx\n\tpushw %%ax\n\t"
        "clc\n\tint $0x24\n"
        "1:\tsetc %[carry]"
        : "+a"(ax), [carry] "=qm"(carry)
        :
        : "memory", "cc");
    return carry != 0 && (ax & 0xFFFF) == 0x1F;
}

}  // namespace

extern "C" [[noreturn]] void brimzel_dos_main() {
    uint8_t psp[0x100];
    brimzel::dos::brimzel_copy_far(brimzel::dos::program_segment(), 0, psp, sizeof psp);
    uint32_t length = 0;
    for (uint32_t i = 0; i < psp[0x80] && length < 120; ++i) {
        if (psp[0x81 + i] != ' ' && psp[0x81 + i] != 0x0D)
            name[length++] = static_cast<char>(psp[0x81 + i]);
    }

    // DOSBox takes the answer "fail", as DOS 3 and later do.
    brimzel::dos::brimzel_dos_takes_fail = 1;
    registers install;
    install.ax = 0x2524;
    install.dx = offset_of(reinterpret_cast<const void*>(&brimzel::dos::brimzel_critical_error));
    (void)call_dos(install);
    // A write error on drive A: (AH bit 0 set: writing), as DOS would raise it.
    uint32_t ax = 0x0100;
    uint32_t di = 0x0003;
    asm volatile("int $0x24" : "+a"(ax), "+D"(di) : : "memory", "cc");
    answer[0] = static_cast<char>('0' + (ax & 0xFF) % 10);
    answer[1] = ' ';
    brimzel::dos::brimzel_dos_takes_fail = 0;
    answer[2] = unwinds_to_the_caller() ? '1' : '0';
    answer[3] = '\r';
    answer[4] = '\n';

    registers file;
    file.ax = 0x3C00;
    file.dx = offset_of(name);
    if (!call_dos(file)) {
        registers r;
        r.ax = 0x4000;
        r.bx = file.ax & 0xFFFF;
        r.cx = 5;
        r.dx = offset_of(answer);
        (void)call_dos(r);
        r.ax = 0x3E00;
        (void)call_dos(r);
    }
    registers done;
    done.ax = 0x4C00;
    (void)call_dos(done);
    __builtin_unreachable();
}
