; POWEROFF.COM FN N [PROGRAM [TAIL]]: watches every DOS call (INT 21h),
; the ones a program's child makes included. It writes the AH of each call
; to port 0E9h (QEMU's debug console, Bochs's port_e9_hack), so that the
; host sees the calls of a run in their order, and at the Nth call with
; AH = FN (two hex digits; N decimal, 1 to 65535) it cuts the power before
; DOS carries the call out: "!" to port 0E9h, then the byte 1 to port 0F4h,
; which ends QEMU (isa-debug-exit), then "Shutdown" to port 8900h, which
; ends Bochs, then halts with interrupts off, should neither end it. With no
; tail, or N = 0, it only writes the calls.
;
; Without PROGRAM it stays resident, and watches the programs started after
; it. With PROGRAM (a path with its extension) it runs it as its child with
; TAIL, trailing blanks left out, watches while the child runs, and ends
; with the child's exit code. The 1984 multitasking MS-DOS 4.00 beta needs
; the second: it gives each program the vector table its parent had and
; puts that back when the program ends, resident or not, so that there a
; handler left resident never sees the next program's calls. The trailing
; blanks are those the 1984 COMMAND.COM leaves before a redirection.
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
        mov     dx, 8900h
        mov     si, shutdown
.next:  mov     al, [cs:si]
        out     dx, al
        inc     si
        cmp     si, shutdown_end
        jne     .next
        cli
off:    hlt
        jmp     off
chain:
        popf
        jmp     far [cs:old_vector]

shutdown:       db      'Shutdown'
shutdown_end:

resident_end:

; The tail: " FN N".
install:
        mov     sp, stack_top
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
        jz      program
        mov     [watched], bl
        mov     [left], ax
; Then " PROGRAM TAIL", when it is there.
program:
        call    skip_blanks
        cmp     byte [si], 13
        je      hook
        mov     di, child_path
.name:  mov     al, [si]
        cmp     al, ' '
        je      .named
        cmp     al, 13
        je      .named
        mov     [di], al
        inc     si
        inc     di
        jmp     .name
.named: mov     byte [di], 0
        mov     di, child_tail + 1
.tail:  mov     al, [si]
        cmp     al, 13
        je      .trim
        mov     [di], al
        inc     si
        inc     di
        jmp     .tail
.trim:  cmp     di, child_tail + 1
        je      .ended
        cmp     byte [di - 1], ' '
        jne     .ended
        dec     di
        jmp     .trim
.ended: mov     byte [di], 13
        mov     ax, di
        sub     ax, child_tail + 1
        mov     [child_tail], al
        mov     byte [has_child], 1
hook:
        mov     ax, 3521h
        int     21h
        mov     [old_vector], bx
        mov     [old_vector + 2], es
        cmp     byte [has_child], 0
        jne     run_child
        mov     dx, handler
        mov     ax, 2521h
        int     21h
        ; Keep the program's block up to the handler's end.
        mov     dx, (resident_end - $$ + 100h + 15) / 16
        mov     ax, 3100h
        int     21h

; The block shrunk to this program, the child run under the handler, and
; DOS's handler back before the exit.
run_child:
        push    cs
        pop     es
        mov     bx, (stack_top - $$ + 100h + 15) / 16
        mov     ah, 4ah
        int     21h
        mov     [parameters + 4], cs
        mov     [parameters + 8], cs
        mov     [parameters + 12], cs
        mov     dx, handler
        mov     ax, 2521h
        int     21h
        mov     dx, child_path
        mov     bx, parameters
        mov     [saved_sp], sp          ; DOS 2 keeps no register of the caller's
        mov     ax, 4b00h
        int     21h
        mov     bx, cs
        mov     ss, bx
        mov     sp, [cs:saved_sp]
        mov     ds, bx
        mov     es, bx
        mov     byte [exit_code], 0ffh
        jc      .restore
        mov     ah, 4dh
        int     21h
        mov     [exit_code], al
.restore:
        push    ds
        lds     dx, [old_vector]
        mov     ax, 2521h
        int     21h
        pop     ds
        mov     al, [exit_code]
        mov     ah, 4ch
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

has_child:      db      0
exit_code:      db      0
saved_sp:       dw      0
; EXEC's block: the environment inherited, the tail, two blank FCBs.
parameters:     dw      0, child_tail, 0, blank_fcb, 0, blank_fcb, 0
blank_fcb:      db      0, '           '
                times 25 db 0
child_path:     times 80 db 0
child_tail:     times 130 db 0
                times 256 db 0
stack_top:
