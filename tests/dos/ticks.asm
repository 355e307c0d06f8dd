; TICKS.COM: writes the BIOS tick count (0040:006Ch, 18.2 a second) in
; decimal and a line end to standard output.
        org     100h
        push    ds
        mov     ax, 40h
        mov     ds, ax
        mov     ax, [6ch]
        mov     dx, [6eh]
        pop     ds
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
        mov     dl, 13
        int     21h
        mov     dl, 10
        int     21h
        int     20h
