// The far I/O of the MS-DOS build: the file buffers past the program's
// segment and copies out of other segments, in assembly since they change
// segment registers under the compiler.
#include "dos_layout.h"

        .code16
        .text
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

// A file buffer past the program's segment, as dos_layout.h lays out its
// far_file: handle, segment, the first unread byte, the bytes held; 32 KiB
// at segment:0. DS comes back from the stack
// after each INT 21h, which a critical error on DOS 2, unwound by the
// handler, leaves as it was.
        .set    far_size, BRIMZEL_FAR_SIZE
        .set    far_handle, BRIMZEL_FAR_HANDLE
        .set    far_segment, BRIMZEL_FAR_SEGMENT
        .set    far_start, BRIMZEL_FAR_START
        .set    far_count, BRIMZEL_FAR_COUNT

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
8:      movl    $BRIMZEL_READ_FAILED, %eax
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
        cmpw    $BRIMZEL_FAR_NONE, far_handle(%ebx)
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
