; HOST.COM: asks the machine the tests run on to act (for instance to take
; a diskette out of its drive) and waits until it has. It writes "E" to
; COM1 and waits for a byte back, reading the UART itself: DOS's COM1
; goes through the BIOS, which gives up after a time.
        org     100h
        mov     dx, 3f8h                ; transmit holding register
        mov     al, 'E'
        out     dx, al
        mov     dx, 3fdh                ; line status
poll:   in      al, dx
        test    al, 1                   ; a byte received
        jz      poll
        mov     dx, 3f8h
        in      al, dx
        mov     ax, 4c00h
        int     21h
