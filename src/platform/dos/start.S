// Start-up and the few routines of the MS-DOS build that must be written in
// assembly: they change segment registers or the stack under the compiler.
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
        cld
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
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
        .ascii  "Brimzel error...\r\n"
refusal_end:
        .set    program_paragraphs, 0x1000
        .set    break_key_vector, 0x1b * 4
        .set    interrupt_key_vector, 0x23 * 4

        .text
// uint32_t brimzel_dos_exec(const char* program, void* parameter_block)
// INT 21h 4B00h. Returns 0 when the child ran, else the DOS error code.
// EXEC keeps only the low halves of SS:SP and no other register, so all
// of them are saved here and ESP is put back whole.
        .globl brimzel_dos_exec
brimzel_dos_exec:
        pushal
        pushw   %ds
        pushw   %es
        movl    %esp, saved_esp
        movl    40(%esp), %edx
        movl    44(%esp), %ebx
        movw    $0x4b00, %ax
        int     $0x21
        sbbl    %ecx, %ecx
        andl    %ecx, %eax
        movw    %cs, %dx
        movw    %dx, %ds
        cli
        movw    %dx, %ss
        movl    saved_esp, %esp
        sti
        popw    %es
        popw    %ds
        andl    $0xffff, %eax
        movl    %eax, 28(%esp)
        popal
        retl

// void brimzel_copy_far(uint32_t segment, uint32_t offset, void* to, uint32_t count)
// (the low 16 bits of segment, offset and count count)
// Copies bytes from another segment, such as the environment.
        .globl brimzel_copy_far
brimzel_copy_far:
        pushl   %esi
        pushl   %edi
        pushw   %ds
        movl    14(%esp), %eax
        movl    18(%esp), %esi
        movl    22(%esp), %edi
        movl    26(%esp), %ecx
        movw    %ax, %ds
        call    copy_words
        popw    %ds
        popl    %edi
        popl    %esi
        retl

// CX bytes from DS:SI to ES:DI, four at a time and then the rest.
copy_words:
        cld
        movw    %cx, %dx
        shrw    $2, %cx
        rep movsl
        movw    %dx, %cx
        andw    $3, %cx
        rep movsb
        retw

// A file buffer past the program's segment, as far_buffer.h lays out its
// far_file (and asserts these offsets): handle, segment, the first unread
// byte, the bytes held; 32 KiB at segment:0. DS comes back from the stack
// after each INT 21h, which a critical error on DOS 2, unwound by the
// handler, leaves as it was.
        .set    far_size, 0x8000
        .set    far_handle, 0
        .set    far_segment, 2
        .set    far_start, 4
        .set    far_count, 6

// uint32_t brimzel_dos_read(far_file* file, uint32_t handle, void* into, uint32_t size)
// INT 21h 3Fh: the next bytes of HANDLE, at most SIZE. Through the buffer,
// filled from DOS 32 KiB at a time, when it serves HANDLE, else straight.
// Returns how many (0 at the end of the file), or 10000h when DOS fails.
        .globl brimzel_dos_read
brimzel_dos_read:
        pushl   %esi
        pushl   %edi
        pushl   %ebx
        movl    16(%esp), %ebx
        movl    20(%esp), %eax
        movl    24(%esp), %edi
        movl    28(%esp), %ecx
        call    serves
        je      3f
        movw    %ax, %bx
        movw    %di, %dx
        movw    $0x3f00, %ax
        clc
        int     $0x21
        jc      8f
        movzwl  %ax, %eax
        jmp     9f
3:      movw    far_start(%ebx), %si
        cmpw    far_count(%ebx), %si
        jne     1f
        pushl   %ebx
        movw    far_segment(%ebx), %dx
        movw    far_handle(%ebx), %bx
        pushw   %ds
        movw    %dx, %ds
        xorw    %dx, %dx
        movw    $far_size, %cx
        movw    $0x3f00, %ax
        clc
        int     $0x21
        popw    %ds
        popl    %ebx
        jc      8f
        xorw    %si, %si
        movw    %si, far_start(%ebx)
        movw    %ax, far_count(%ebx)
1:      movzwl  far_count(%ebx), %ecx
        subw    %si, %cx
        cmpl    28(%esp), %ecx
        jbe     2f
        movl    28(%esp), %ecx
2:      movl    %ecx, %eax
        addw    %cx, far_start(%ebx)
        pushw   %ds
        movw    far_segment(%ebx), %ds
        call    copy_words
        popw    %ds
        jmp     9f
8:      movl    $0x10000, %eax
9:      popl    %ebx
        popl    %edi
        popl    %esi
        retl

// uint32_t brimzel_dos_write(far_file* file, uint32_t handle, const void* from, uint32_t size)
// INT 21h 40h: SIZE bytes to HANDLE. Through the buffer, passed on to DOS
// each time it is full, when it serves HANDLE, else straight. Returns 0, or
// not 0 when DOS fails or writes less than it was given (a full disk).
        .globl brimzel_dos_write
brimzel_dos_write:
        pushl   %esi
        pushl   %edi
        pushl   %ebx
        movl    16(%esp), %ebx
        movl    20(%esp), %eax
        movl    24(%esp), %esi
        movl    28(%esp), %ecx
        call    serves
        je      1f
        movw    %ax, %bx
        movw    %si, %dx
        movw    $0x4000, %ax
        clc
        int     $0x21
        sbbw    %dx, %dx
        subw    %cx, %ax
        orw     %dx, %ax
        movzwl  %ax, %eax
        jmp     9f
1:      xorl    %eax, %eax
        testl   %ecx, %ecx
        jz      9f
        movw    far_count(%ebx), %di
        cmpw    $far_size, %di
        jne     2f
        pushl   %ecx
        call    flush_far
        popl    %ecx
        testl   %eax, %eax
        jnz     9f
        xorw    %di, %di
2:      movl    $far_size, %eax
        subw    %di, %ax
        cmpl    %ecx, %eax
        jbe     3f
        movl    %ecx, %eax
3:      subl    %eax, %ecx
        addw    %ax, far_count(%ebx)
        pushl   %ecx
        movl    %eax, %ecx
        pushw   %es
        movw    far_segment(%ebx), %es
        call    copy_words
        popw    %es
        popl    %ecx
        jmp     1b
9:      popl    %ebx
        popl    %edi
        popl    %esi
        retl

// ZF set when the buffer at EBX serves the handle in AX.
serves:
        cmpw    $0xffff, far_handle(%ebx)
        je      1f
        cmpw    %ax, far_handle(%ebx)
        retw
1:      cmpw    $0, %sp
        retw

// uint32_t brimzel_dos_flush(far_file* file, uint32_t handle)
// Passes what the buffer holds on to DOS when it serves HANDLE. Returns 0,
// or not 0 when DOS fails or writes less than it was given (a full disk).
        .globl brimzel_dos_flush
brimzel_dos_flush:
        pushl   %ebx
        movl    8(%esp), %ebx
        movl    12(%esp), %eax
        call    serves
        movl    $0, %eax
        jne     1f
        call    flush_far
1:      popl    %ebx
        retl

// The buffer at EBX to DOS; EAX as above. A write of no bytes would cut
// the file at its position, so none is made.
flush_far:
        xorl    %eax, %eax
        movw    far_count(%ebx), %cx
        jcxz    9f
        pushl   %ebx
        movw    far_segment(%ebx), %dx
        movw    far_handle(%ebx), %bx
        pushw   %ds
        movw    %dx, %ds
        xorw    %dx, %dx
        movw    $0x4000, %ax
        clc
        int     $0x21
        popw    %ds
        popl    %ebx
        sbbw    %dx, %dx
        subw    far_count(%ebx), %ax
        orw     %dx, %ax
        movw    $0, far_count(%ebx)
9:      retw

// uint32_t brimzel_dos_free(uint32_t segment)
// INT 21h 49h on the block at SEGMENT. Returns 0 when DOS freed it.
        .globl brimzel_dos_free
brimzel_dos_free:
        pushw   %es
        movl    6(%esp), %eax
        movw    %ax, %es
        movw    $0x4900, %ax
        clc
        int     $0x21
        sbbl    %eax, %eax
        popw    %es
        retl

// The INT 24h handler: every critical error fails the call that met it,
// so DOS never asks the user to abort, retry or ignore. DOS 3 and later
// take the answer "fail" (3). DOS 2 knows only ignore, retry and abort, so
// there the handler returns to the program itself, past DOS, as DOS
// allows: it drops DOS's return address, takes back the registers DOS
// saved at the call, and returns from the call with the carry set. DOS
// puts its state right at the next call above 0Ch, which every call of
// the program is. Either way the call that met the error fails.
        .globl brimzel_critical_error
brimzel_critical_error:
        cmpb    $0, %cs:brimzel_dos_takes_fail
        je      1f
        movb    $3, %al
        iret
1:      addw    $6, %sp
        popw    %ax
        popw    %bx
        popw    %cx
        popw    %dx
        popw    %si
        popw    %di
        popw    %bp
        popw    %ds
        popw    %es
        pushw   %bp
        movw    %sp, %bp
        // The caller's flags, above its return address and saved BP.
        orw     $1, 6(%bp)
        popw    %bp
        // 1Fh, "general failure".
        movw    $0x1f, %ax
        iret

// void brimzel_guard_critical_errors(), void brimzel_end_critical_error_guard()
// While the command interpreter runs the copy, every INT 21h passes through
// the guard below, which puts the program's INT 24h handler back in the
// vector table before DOS sees the call: an interpreter sets its own, which
// would ask "Abort, Retry, Fail?" on the silenced output and wait for a key
// no one knows to press, while a critical error in the copy must fail the
// call that met it, as in the program. The copy left unmade is then found
// by the check after it. The guard is only set where DOS takes "fail"
// (DOS 3 and later), and taken out only while INT 21h is still the guard,
// so that a program that hooked INT 21h above it is never cut off.
        .globl brimzel_guard_critical_errors
brimzel_guard_critical_errors:
        pushl   %ebx
        pushw   %es
        movw    $0x3521, %ax
        int     $0x21
        movw    %bx, dos_call_vector
        movw    %es, dos_call_vector + 2
        movw    $critical_error_guard, %dx
        movw    $0x2521, %ax
        int     $0x21
        popw    %es
        popl    %ebx
        retl

        .globl brimzel_end_critical_error_guard
brimzel_end_critical_error_guard:
        pushl   %ebx
        pushw   %es
        pushw   %ds
        movw    $0x3521, %ax
        int     $0x21
        movw    %es, %ax
        movw    %cs, %dx
        cmpw    %ax, %dx
        jne     1f
        cmpw    $critical_error_guard, %bx
        jne     1f
        ldsw    dos_call_vector, %dx
        movw    $0x2521, %ax
        int     $0x21
1:      popw    %ds
        popw    %es
        popl    %ebx
        retl

critical_error_guard:
        pushw   %ax
        pushw   %ds
        xorw    %ax, %ax
        movw    %ax, %ds
        movw    $brimzel_critical_error, critical_error_vector
        movw    %cs, critical_error_vector + 2
        popw    %ds
        popw    %ax
        ljmpw   *%cs:dos_call_vector
        .set    critical_error_vector, 0x24 * 4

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

        .bss
        .p2align 2
saved_esp:
        .long   0
dos_call_vector:
        .long   0
        .globl brimzel_dos_takes_fail
brimzel_dos_takes_fail:
        .byte   0

