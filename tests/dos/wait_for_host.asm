; HOST.COM: asks the machine the tests run on to act (for instance to take
; a diskette out of its drive) and waits until it has. It writes "E", or
; the first letter of its command tail (HOST.COM K), to COM1 and waits for
; a byte back, reading the UART itself: DOS's COM1 goes through the BIOS,
; which gives up after a time. Then it empties the BIOS's keyboard buffer,
; so that a key the host sent after a run had ended (a Ctrl-C, or the mark
; a Ctrl-Break leaves) reaches no later program or the batch file.
        org     100h
        mov     al, 'E'
        cmp     byte [80h], 2           ; a blank and a letter at least
        jb      send
        mov     al, [82h]
send:   mov     dx, 3f8h                ; transmit holding register
        out     dx, al
        mov     dx, 3fdh                ; line status
poll:   in      al, dx
        test    al, 1                   ; a byte received
        jz      poll
        mov     dx, 3f8h
        in      al, dx
drain:  mov     ah, 1                   ; a key waiting?
        int     16h
        jz      done
        xor     ah, ah                  ; take it
        int     16h
        jmp     drain
done:   mov     ax, 4c00h
        int     21h
