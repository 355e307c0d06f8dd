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
        cld
        rep movsb
        popw    %ds
        popl    %edi
        popl    %esi
        retl

// The INT 24h handler: every critical error fails the call that met it,
// so DOS never asks the user to abort, retry or ignore.
        .globl brimzel_critical_error
brimzel_critical_error:
        movb    $3, %al
        iret

        .bss
        .p2align 2
saved_esp:
        .long   0
