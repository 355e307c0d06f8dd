// RUN.COM's stand-in for a user who presses Ctrl-Break while a run waits:
// with /HOLD, a hook on the timer's INT 1Ch counts down
// brimzel_test_ticks_left and, once it reaches 0, raises INT 1Bh, as the
// BIOS does for the key, so that the child's own handler sees it. Then it
// goes on to the timer's handler before it.
        .code16
        .text
        .globl brimzel_test_timer_tick
brimzel_test_timer_tick:
        cmpw    $0, %cs:brimzel_test_ticks_left
        je      1f
        decw    %cs:brimzel_test_ticks_left
        jnz     1f
        int     $0x1b
1:      ljmpw   *%cs:brimzel_test_previous_timer

        .data
        .globl brimzel_test_previous_timer
brimzel_test_previous_timer:
        .long   0
        .globl brimzel_test_ticks_left
brimzel_test_ticks_left:
        .word   0
