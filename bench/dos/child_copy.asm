; CHILD.COM: runs C:\COMMAND.COM as its own child with the command tail it
; was given ("CHILD /C COPY T.TXT DATA.TXT"), keeping a 64 KiB block as
; BRIMZEL.COM does while its copy runs, and ends. The benchmark's second
; floor: the copy back started by a program, as the design starts it, and
; not by the shell.
        org     100h
        mov     sp, 0fffeh
        ; The block shrunk to 64 KiB, so that the child has the rest.
        mov     ah, 4ah
        mov     bx, 1000h
        int     21h
        ; The parameter block: the environment of this program (0), the
        ; tail at 80h, and the two file control blocks of the prefix.
        mov     [tail_segment], cs
        mov     [first_fcb_segment], cs
        mov     [second_fcb_segment], cs
        mov     ax, 4b00h
        mov     dx, interpreter
        mov     bx, parameters
        int     21h
        mov     ax, 4c00h
        int     21h

interpreter:
        db      'C:\COMMAND.COM', 0
parameters:
        dw      0
        dw      80h
tail_segment:
        dw      0
        dw      5ch
first_fcb_segment:
        dw      0
        dw      6ch
second_fcb_segment:
        dw      0
