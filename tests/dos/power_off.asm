; POWEROFF.COM FN N: stays resident and watches every DOS call (INT 21h),
; the ones a program's child makes included. It writes the AH of each call
; to port 0E9h (QEMU's debug console), so that the
; host sees the calls of a run in their order, and at the Nth call with
; AH = FN (two hex digits; N decimal, 1 to 65535) it cuts the power before
; DOS carries the call out: "!" to port 0E9h, then the byte 1 to port 0F4h,
; which ends QEMU (isa-debug-exit), then halts with interrupts off, should
; the write not end it. With no tail it only writes the calls.
        org     100h
        jmp     install

old_vector:     dd      0
watched:        db      0FFh            ; no DOS call has AH = FFh here
left:           dw      0

handler:
        pushf
        push    ax
        mov     al, ah
        out     0e9h, al
        pop     ax
        cmp     ah, [cs:watched]
        jne     chain
        dec     word [cs:left]
        jnz     chain
        mov     al, '!'
        out     0e9h, al
        mov     al, 1
        out     0f4h, al
        cli
off:    hlt
        jmp     off
chain:
        popf
        jmp     far [cs:old_vector]

resident_end:

; The tail: " FN N".
install:
        mov     si, 81h
        call    skip_blanks
        call    hex_digit
        jc      hook
        mov     bl, al
        inc     si
        call    hex_digit
        jc      hook
        shl     bl, 4
        or      bl, al
        inc     si
        call    skip_blanks
        xor     ax, ax
        mov     cx, 10
number: mov     dl, [si]
        sub     dl, '0'
        cmp     dl, 9
        ja      counted
        xor     dh, dh
        mov     di, dx                  ; mul takes DX
        mul     cx
        add     ax, di
        inc     si
        jmp     number
counted:
        test    ax, ax
        jz      hook
        mov     [watched], bl
        mov     [left], ax
hook:
        mov     ax, 3521h
        int     21h
        mov     [old_vector], bx
        mov     [old_vector + 2], es
        mov     dx, handler
        mov     ax, 2521h
        int     21h
        ; Keep the program's block up to the handler's end.
        mov     dx, (resident_end - $$ + 100h + 15) / 16
        mov     ax, 3100h
        int     21h

skip_blanks:
        cmp     byte [si], ' '
        jne     .done
        inc     si
        jmp     skip_blanks
.done:  ret

; The hex digit at [si] in AL; carry set when there is none.
hex_digit:
        mov     al, [si]
        sub     al, '0'
        cmp     al, 9
        jbe     .ok
        mov     al, [si]
        and     al, 0DFh
        sub     al, 'A'
        cmp     al, 5
        ja      .none
        add     al, 10
.ok:    clc
        ret
.none:  stc
        ret
