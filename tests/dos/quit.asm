; QUIT.COM: ends a QEMU run from a batch file through the debug-exit
; device at port 0F4h (QEMU then exits with status 3). Elsewhere the
; write goes nowhere and the program just ends.
        org     100h
        mov     al, 1
        out     0f4h, al
        int     20h
