// INT 21h, and the handful of things a .COM program reads straight from
// memory. The program's one segment is DS = ES = SS = CS throughout.
#pragma once

#include <stdint.h>

#include "../../text.h"

namespace brimzel::dos {

struct registers {
    uint32_t ax = 0;
    uint32_t bx = 0;
    uint32_t cx = 0;
    uint32_t dx = 0;
};

// For the calls that take SI or DI as well (47h, 60h).
struct index_registers : registers {
    uint32_t si = 0;
    uint32_t di = 0;
};

// True when DOS reports the call failed (carry set). Every register DOS may
// change is an output or marked as changed, so nothing the compiler keeps
// in one is lost. The carry is cleared first: a DOS that lacks a function
// returns with the carry as it found it.
//
// Most calls take nothing in SI and DI: for them DI is only marked as
// changed and the carry comes out in SI, which saves bytes at every call.
[[nodiscard]] inline bool call_dos(registers& r) {
    uint32_t carry;
    asm volatile("clc\n\tint $0x21\n\tsbbl %%esi, %%esi"
                 : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "=S"(carry)
                 :
                 : "edi", "memory", "cc");
    return carry != 0;
}

[[nodiscard]] inline bool call_dos(index_registers& r) {
    // Every general register is taken, so the carry goes out through memory.
    uint8_t carry;
    asm volatile("clc\n\tint $0x21\n\tsetc %[carry]"
                 : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si),
                   "+D"(r.di), [carry] "=m"(carry)
                 :
                 : "memory", "cc");
    return carry != 0;
}

// INT 21h 0Dh, the disk reset: DOS writes out every buffer it holds. It
// takes nothing and returns nothing, so it needs none of call_dos's setup.
inline void reset_disks() {
    asm volatile("movb $0x0D, %%ah\n\tint $0x21" : : : "eax", "ecx", "edx", "memory", "cc");
}

// INT 21h 59h, DOS 3's extended error of the last call. It changes DS,
// ES, BP, SI and DI, so all are kept here.
[[nodiscard]] inline uint32_t extended_error() {
    uint32_t ax = 0x5900;
    asm volatile(
        "pushw %%ds\n\tpushw %%es\n\tpushl %%ebp\n\tpushl %%esi\n\tpushl %%edi\n\t"
        "xorw %%bx, %%bx\n\tint $0x21\n\t"
        "popl %%edi\n\tpopl %%esi\n\tpopl %%ebp\n\tpopw %%es\n\tpopw %%ds"
        : "+a"(ax)
        :
        : "ebx", "ecx", "edx", "memory", "cc");
    return ax & 0xFFFF;
}

// An address in the program's segment, as DOS takes it in a 16-bit register.
[[nodiscard]] inline uint32_t offset_of(const void* pointer) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)) & 0xFFFF;
}

[[nodiscard]] inline uint16_t program_segment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

// Break checking: INT 21h 33h. Returns the setting it replaced.
[[nodiscard]] inline uint8_t exchange_break_setting(uint8_t setting) {
    registers r;
    r.ax = 0x3300;
    (void)call_dos(r);
    uint8_t previous = static_cast<uint8_t>(r.dx);
    r.ax = 0x3301;
    r.dx = setting;
    (void)call_dos(r);
    return previous;
}

// What INT 21h 4B00h takes in ES:BX.
struct [[gnu::packed]] exec_parameters {
    uint16_t environment_segment;  // 0: the child gets a copy of ours
    uint16_t tail_offset;
    uint16_t tail_segment;
    uint16_t first_fcb_offset;
    uint16_t first_fcb_segment;
    uint16_t second_fcb_offset;
    uint16_t second_fcb_segment;
};

// The assembly routines take their arguments on the stack, whatever
// convention the C++ code around them is built with.
extern "C" {
// Set when DOS answers "fail" to a critical error (DOS 3 and later); until
// then the handler unwinds to the program itself, as DOS 2 needs.
extern uint8_t brimzel_dos_takes_fail;
[[gnu::regparm(0)]] uint32_t brimzel_dos_exec(const char* program, void* parameter_block);
[[gnu::regparm(0)]] void brimzel_copy_far(uint32_t segment, uint32_t offset, void* to,
                                          uint32_t count);
[[gnu::regparm(0)]] uint32_t brimzel_dos_free(uint32_t segment);
void brimzel_critical_error();
// While set, the program's INT 24h handler answers the critical errors of a
// child, whatever handler the child sets (DOS 3 and later only).
[[gnu::regparm(0)]] void brimzel_guard_critical_errors();
[[gnu::regparm(0)]] void brimzel_end_critical_error_guard();
// Set by the program's INT 23h and INT 1Bh handler, which start.S puts in
// place before the first DOS call.
extern volatile uint8_t brimzel_interrupt_key_pressed;
void brimzel_interrupt_key_handler();
// Ends the process with INT 1Bh back as the program found it.
[[noreturn, gnu::regparm(0)]] void brimzel_dos_exit(uint32_t status);
}

}  // namespace brimzel::dos
