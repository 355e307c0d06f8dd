// OLDCPU.COM: BRIMZEL.COM's start code built to take the path it takes on
// an 8086, 8088, 80186 or 80286 (BRIMZEL_REFUSE_EVERY_PROCESSOR), which no
// emulator here can reach the honest way, ahead of a program that only says
// it was reached: run, it must show the refusal, "Brimzel error..." and exit
// status 1, and never this.
#include "dos_calls.h"

extern "C" [[noreturn]] void brimzel_dos_main() {
    static constexpr char reached[] = "reached the program\r\n";
    brimzel::dos::registers r;
    r.ax = 0x4000;
    r.bx = 1;
    r.cx = sizeof reached - 1;
    r.dx = brimzel::dos::offset_of(reached);
    (void)brimzel::dos::call_dos(r);
    r.ax = 0x4C02;
    (void)brimzel::dos::call_dos(r);
    __builtin_unreachable();
}
