; PCMD.COM: stands in for the command interpreter (COMSPEC) in a run that
; the host must act on at a known point, once the named file is deleted and
; before the copy starts. It writes "P" to COM1 and waits for a byte back,
; as HOST.COM does, then runs C:\COMMAND.COM with its own command tail,
; environment and file control blocks, and ends with that one's exit code.
        org     100h
        mov     sp, stack_top
        mov     ah, 4ah                 ; keep only this program's bytes
        mov     bx, (program_end - $$ + 100h + 15) / 16
        int     21h
        mov     dx, 3f8h                ; transmit holding register
        mov     al, 'P'
        out     dx, al
        mov     dx, 3fdh                ; line status
poll:   in      al, dx
        test    al, 1                   ; a byte received
        jz      poll
        mov     dx, 3f8h
        in      al, dx
        mov     ax, [2ch]
        mov     [parameters], ax
        mov     [parameters + 4], cs
        mov     [parameters + 8], cs
        mov     [parameters + 12], cs
        push    cs
        pop     es
        mov     bx, parameters
        mov     dx, interpreter
        mov     ax, 4b00h
        int     21h
        mov     ax, cs                  ; DOS 2 keeps no register
        mov     ds, ax
        mov     ss, ax
        mov     sp, stack_top
        mov     ah, 4dh                 ; the child's exit code
        int     21h
        mov     ah, 4ch
        int     21h

interpreter:
        db      'C:\COMMAND.COM', 0
parameters:
        dw      0                       ; environment
        dw      80h, 0                  ; command tail
        dw      5ch, 0                  ; first file control block
        dw      6ch, 0                  ; second
        times   256 db 0
stack_top:
program_end:
