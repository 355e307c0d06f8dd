; BUSY.COM: runs 14 KB of code, in blocks of a few bytes each, twenty
; times over, and ends. What a shell that reloads itself over the memory
; where a program's code ran pays for that code in a binary translator
; (QEMU's TCG), and never on a processor: bench/dos_trace shows it.
        org     100h
        mov     cx, 20
again:
%rep 2000
        inc     ax
        jmp     short $+2
        add     bx, ax
        jmp     short $+2
%endrep
        dec     cx
        jz      done
        jmp     again
done:   mov     ax, 4c00h
        int     21h
