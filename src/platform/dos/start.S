// The start-up of the MS-DOS build and its exit, in assembly since they
// run before the processor is known and set the stack and the interrupt
// vectors under the compiler. The far I/O is in far_io.S, the other DOS
// services that change segment registers in dos_services.S.
#include "../../failure_message.h"
#include "dos_layout.h"

        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        // 8086 code until the processor is known to be an 80386 or later:
        // an older one runs 32-bit instructions as something else. FLAGS
        // bits 12 to 15 are always set on an 8086, 8088 or 80186, and bits
        // 12 to 14 always clear in real mode on an 80286; an 80386 keeps
        // what is written there.
        pushfw
        popw    %cx
        movw    %cx, %ax
        andw    $0x0fff, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %bx
        movw    %cx, %ax
        orw     $0x7000, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        // The flags back as they were, before any test of what came out.
        pushw   %cx
        popfw
        andb    $0xf0, %bh
        cmpb    $0xf0, %bh
        je      refuse
        testb   $0x70, %ah
        jz      refuse
#ifdef BRIMZEL_REFUSE_EVERY_PROCESSOR
        // A build for the tests, which takes the path an older one takes.
        jmp     refuse
#endif
        // The stack and the BSS fill the whole segment, so the block DOS
        // gave must hold 64 KiB: the prefix's word at 2 is the segment just
        // past it.
        movw    2, %ax
        movw    %cs, %dx
        subw    %dx, %ax
        cmpw    $program_paragraphs, %ax
        jb      refuse
        // DOS hands over SP only: the upper half of ESP may hold anything.
        movl    $0xfffe, %esp
        // The interrupt key is the program's before its first DOS call:
        // with BREAK ON, DOS looks for a waiting Ctrl-C at every call, and
        // would end the program at once. So INT 23h and INT 1Bh are written
        // straight into the vector table. DOS puts INT 23h back at the
        // exit, from the prefix; brimzel_dos_exit puts back INT 1Bh, the
        // BIOS's, which DOS does not.
        // The tests' own programs, which end by INT 21h 4Ch themselves,
        // leave both to DOS.
#ifndef BRIMZEL_DOS_KEEPS_THE_INTERRUPT_KEY
        xorw    %ax, %ax
        movw    %ax, %es
        movl    %es:break_key_vector, %eax
        movl    %eax, user_break_key
        movw    $brimzel_interrupt_key_handler, %ax
        cli
        movw    %ax, %es:break_key_vector
        movw    %cs, %es:break_key_vector + 2
        movw    %ax, %es:interrupt_key_vector
        movw    %cs, %es:interrupt_key_vector + 2
        sti
        pushw   %cs
        popw    %es
#endif
        // The loader leaves the last program's bytes where the BSS goes.
        // The link aligns both ends to 4 bytes, so words clear it all.
        cld
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        shrw    $2, %cx
        xorl    %eax, %eax
        rep stosl
        calll   brimzel_dos_main
        // brimzel_dos_main ends the process itself.
        hlt

// Still 8086 code: the message on standard output, and exit status 1.
refuse:
        movw    $refusal, %dx
        movw    $refusal_end - refusal, %cx
        movw    $1, %bx
        movb    $0x40, %ah
        int     $0x21
        movw    $0x4c01, %ax
        int     $0x21
refusal:
        .ascii  BRIMZEL_FAILURE_MESSAGE
refusal_end:
        .set    program_paragraphs, BRIMZEL_PROGRAM_PARAGRAPHS
        .set    break_key_vector, 0x1b * 4
        .set    interrupt_key_vector, 0x23 * 4

        .text
// [[noreturn]] void brimzel_dos_exit(uint32_t status)
// INT 21h 4Ch, once INT 1Bh is the user's again.
        .globl brimzel_dos_exit
brimzel_dos_exit:
        movl    4(%esp), %ebx
        movl    user_break_key, %edx
        xorw    %ax, %ax
        movw    %ax, %es
        cli
        movl    %edx, %es:break_key_vector
        sti
        movb    %bl, %al
        movb    $0x4c, %ah
        int     $0x21

// The INT 23h and INT 1Bh handler while the program runs: the interrupt
// key is noted for the program to act on, and DOS goes on with the call it
// was in, so neither DOS nor the BIOS ends the program at a point of theirs.
        .globl brimzel_interrupt_key_handler
brimzel_interrupt_key_handler:
        movb    $1, %cs:brimzel_interrupt_key_pressed
        iret

        // Outside the BSS, which is cleared after the handler is in place.
        .data
        .p2align 2
user_break_key:
        .long   0
        .globl brimzel_interrupt_key_pressed
brimzel_interrupt_key_pressed:
        .byte   0
