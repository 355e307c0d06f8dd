; BOCHSOFF.COM: ends a Bochs run from a batch file, once DOS has written
; out every buffer it holds (the disk reset), through the shutdown port,
; 8900h, which takes the word "Shutdown" a byte at a time.
        org     100h
        mov     ah, 0dh
        int     21h
        mov     dx, 8900h
        mov     si, shutdown
.next:  lodsb
        out     dx, al
        cmp     si, shutdown_end
        jne     .next
        int     20h

shutdown:       db      'Shutdown'
shutdown_end:
