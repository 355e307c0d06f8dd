// RUN.COM's stand-in for a delete that fails part way: while its child runs
// with /FAILDEL, the child's first INT 21h 41h is carried out by DOS and
// then reported as failed (error 13h, the diskette write-protected), as a
// kernel does when it has removed the directory entry and then cannot
// write the rest. Every other call goes straight on to DOS.
        .code16
        .text
        .globl brimzel_test_failing_delete
brimzel_test_failing_delete:
        cmpb    $0x41, %ah
        jne     1f
        cmpb    $0, %cs:brimzel_test_delete_armed
        je      1f
        movb    $0, %cs:brimzel_test_delete_armed
        // DOS's handler, called as an interrupt: it returns with IRET.
        pushfw
        lcallw  *%cs:brimzel_test_previous_dos
        movw    $0x13, %ax
        pushw   %bp
        movw    %sp, %bp
        // The caller's flags, above its return address and the saved BP.
        orw     $1, 6(%bp)
        popw    %bp
        iret
1:      ljmpw   *%cs:brimzel_test_previous_dos

        .data
        .globl brimzel_test_previous_dos
brimzel_test_previous_dos:
        .long   0
        .globl brimzel_test_delete_armed
brimzel_test_delete_armed:
        .byte   0
