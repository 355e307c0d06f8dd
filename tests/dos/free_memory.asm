; FREEMEM.COM: walks DOS's memory chain and writes the paragraphs held by
; free blocks, and the number of blocks, as "FREE BLOCKS" in hexadecimal to
; standard output. It first gives back all of its own block but 768
; bytes, its stack moved inside them, so the memory it counts is the
; memory any program would get.
        org     100h
        mov     sp, 300h
        mov     ah, 4ah                 ; ES is the program's own segment
        mov     bx, 30h
        int     21h
        mov     ah, 52h                 ; ES:BX: DOS's list of lists
        int     21h
        mov     ax, [es:bx-2]           ; the first block's segment
        xor     si, si                  ; free paragraphs
        xor     di, di                  ; blocks
walk:   mov     es, ax
        inc     di
        mov     cx, [es:3]              ; the block's size
        cmp     word [es:1], 0          ; owner 0: free
        jne     owned
        add     si, cx
owned:  cmp     byte [es:0], 'Z'        ; the last block
        je      done
        add     ax, cx
        inc     ax
        jmp     walk
done:   mov     ax, si
        call    put_hex
        mov     dl, ' '
        mov     ah, 2
        int     21h
        mov     ax, di
        call    put_hex
        mov     dl, 13
        mov     ah, 2
        int     21h
        mov     dl, 10
        int     21h
        int     20h

; Writes AX as four hexadecimal digits.
put_hex:
        mov     cx, 4
        mov     bx, ax
next:   rol     bx, 4
        mov     dl, bl
        and     dl, 0fh
        add     dl, '0'
        cmp     dl, '9'
        jbe     digit
        add     dl, 'A' - '9' - 1
digit:  mov     ah, 2
        int     21h
        loop    next
        ret
