// The DOS services of the MS-DOS build that must be written in assembly:
// the child's run, the far block's release and the critical-error handler,
// which change segment registers or the stack under the compiler.
        .code16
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

        .bss
        .p2align 2
saved_esp:
        .long   0
dos_call_vector:
        .long   0
        .globl brimzel_dos_takes_fail
brimzel_dos_takes_fail:
        .byte   0
