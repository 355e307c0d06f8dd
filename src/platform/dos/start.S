// Start-up and the few routines of the MS-DOS build that must be written in
// assembly: they change segment registers or the stack under the compiler.
        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        // DOS hands over SP only: the upper half of ESP may hold anything.
        movl    $0xfffe, %esp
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

// void brimzel_copy_far(uint16_t segment, uint16_t offset, void* to, uint16_t count)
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

// void brimzel_copy_to_far(const void* from, uint16_t segment, uint16_t offset, uint16_t count)
// Copies bytes into another segment.
        .globl brimzel_copy_to_far
brimzel_copy_to_far:
        pushl   %esi
        pushl   %edi
        pushw   %es
        movl    14(%esp), %esi
        movl    18(%esp), %eax
        movl    22(%esp), %edi
        movl    26(%esp), %ecx
        movw    %ax, %es
        call    copy_words
        popw    %es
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

// uint32_t brimzel_dos_far_io(uint32_t function, uint32_t handle, uint16_t segment, uint16_t count)
// INT 21h 3Fh (read) or 40h (write) of COUNT bytes at SEGMENT:0. Returns
// the bytes moved, with brimzel_dos_far_io_failed added when DOS reports
// a failure. DS comes back from the stack, which a critical error on DOS 2,
// unwound by the handler, leaves as it was.
        .globl brimzel_dos_far_io
brimzel_dos_far_io:
        pushl   %ebx
        pushw   %ds
        movl    10(%esp), %eax
        movl    14(%esp), %ebx
        movl    18(%esp), %edx
        movl    22(%esp), %ecx
        movw    %dx, %ds
        xorw    %dx, %dx
        clc
        int     $0x21
        popw    %ds
        sbbl    %ecx, %ecx
        andl    $0x10000, %ecx
        movzwl  %ax, %eax
        orl     %ecx, %eax
        popl    %ebx
        retl

// uint32_t brimzel_dos_free(uint16_t segment)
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

        .bss
        .p2align 2
saved_esp:
        .long   0
        .globl brimzel_dos_takes_fail
brimzel_dos_takes_fail:
        .byte   0
