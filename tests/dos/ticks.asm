; TICKS.COM: writes the time as BIOS ticks (0040:006Ch, 18.2 a second),
; to a ten-thousandth of a tick, and a line end to standard output:
; "1234567.0891". The fraction comes from the timer's counter 0, whose
; count down from 65536 to 0 makes one tick; a tick's length (55 ms) is too
; coarse for the runs the benchmark times.
        org     100h
again:  push    ds
        mov     ax, 40h
        mov     ds, ax
        mov     si, [6ch]
        mov     di, [6eh]
        ; Read-back of counter 0: its status byte, then its count.
        mov     al, 0c2h
        out     43h, al
        in      al, 40h
        mov     cl, al
        in      al, 40h
        mov     ah, al
        in      al, 40h
        xchg    al, ah
        cmp     si, [6ch]
        pop     ds
        ; A tick between the two reads: the count may be the next tick's.
        jne     again
        ; In mode 2 the count falls by one per clock, 65536 clocks a tick;
        ; in mode 3 by two, twice a tick, its output high for the first half.
        neg     ax
        mov     bl, cl
        and     bl, 6
        cmp     bl, 6
        jne     counted
        shr     ax, 1
        test    cl, 80h
        jnz     counted
        add     ax, 8000h
counted:
        mov     bx, 10000
        mul     bx
        push    dx                      ; the fraction, 0 to 9999
        mov     ax, si
        mov     dx, di
        ; DX:AX in decimal, digits pushed lowest first.
        xor     cx, cx
        mov     bx, 10
divide: mov     si, ax                  ; DX:AX / 10, the long way
        mov     ax, dx
        xor     dx, dx
        div     bx
        mov     di, ax
        mov     ax, si
        div     bx
        push    dx
        inc     cx
        mov     dx, di
        mov     si, ax
        or      si, dx
        jnz     divide
print:  pop     dx
        add     dl, '0'
        mov     ah, 2
        int     21h
        loop    print
        mov     dl, '.'
        int     21h
        ; The fraction in four digits, leading zeros kept.
        pop     ax
        mov     cx, 4
fraction:
        xor     dx, dx
        div     bx
        push    dx
        loop    fraction
        mov     cx, 4
digits: pop     dx
        add     dl, '0'
        mov     ah, 2
        int     21h
        loop    digits
        mov     dl, 13
        int     21h
        mov     dl, 10
        int     21h
        int     20h
