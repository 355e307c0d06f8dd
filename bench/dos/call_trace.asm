; TRACE.COM: notes every INT 21h and INT 13h call, on its way in and out,
; with the time to a fraction of a timer tick, in a table kept resident,
; so that the time a run spends can be put down to the calls that spent it.
;   TRACE I        stays resident, noting nothing yet
;   TRACE N        empties the table and starts noting
;   TRACE W NAME   stops noting and writes the table to the file NAME
; Each entry is 32 bytes:
;   0  'D' a DOS call made, 'd' returned; 'B' a BIOS disk call, 'b' returned
;   1  the carry on return (1 set)
;   2  AX, 4 CX, 6 DX (as passed, or as returned)
;   8  the BIOS tick count (0040:006Ch), two words
;   12 the timer's status byte, 13 the interrupt controller's request
;      register (bit 0 a tick not yet counted), 14 the timer's count
;   16 12 bytes at DS:DX (DS:SI for 60h): the name a call takes, if any
;   28 BX, 30 ES
; EXEC (4Bh) is passed on without a return entry: a shell that reloads
; itself may look at where its EXEC returns to, which must be its own code.
        org     100h
entries equ     1400
        jmp     main

old21   dd      0
old13   dd      0
count   dw      0
noting  db      0
kind    db      0
carry   db      0
saved_si dw     0
saved_es dw     0

; The time into the entry at ES:DI; AX, CX and DS are lost.
stamp:
        mov     ax, 40h
        mov     ds, ax
.again: cli
        mov     cx, [6ch]
        mov     [es:di+8], cx
        mov     ax, [6eh]
        mov     [es:di+10], ax
        mov     al, 0c2h                ; read back counter 0: status, count
        out     43h, al
        in      al, 40h
        mov     [es:di+12], al
        in      al, 40h
        mov     ah, al
        in      al, 40h
        xchg    al, ah
        mov     [es:di+14], ax
        mov     al, 0ah                 ; the request register
        out     20h, al
        in      al, 20h
        mov     [es:di+13], al
        sti
        cmp     cx, [6ch]
        jne     .again
        ret

; One entry of [kind], from the caller's registers, all kept.
note:
        push    ax
        push    bx
        push    cx
        push    dx
        push    si
        push    di
        push    ds
        push    es
        mov     bx, [cs:count]
        cmp     bx, entries
        jae     .full
        mov     di, bx
        shl     di, 5
        add     di, table
        push    cs
        pop     es
        mov     bl, [cs:kind]
        mov     [es:di], bl
        mov     bl, [cs:carry]
        mov     [es:di+1], bl
        mov     [es:di+2], ax
        mov     [es:di+4], cx
        mov     [es:di+6], dx
        push    di
        add     di, 16
        mov     si, dx
        cmp     byte [cs:kind], 'D'
        jne     .name
        cmp     ah, 60h
        jne     .name
        mov     si, [cs:saved_si]
.name:  mov     cx, 12
        cld
        rep     movsb
        pop     di
        mov     bp, sp
        mov     bx, [bp+12]             ; the caller's BX
        mov     [es:di+28], bx
        mov     bx, [cs:saved_es]
        mov     [es:di+30], bx
        call    stamp
        inc     word [cs:count]
.full:  pop     es
        pop     ds
        pop     di
        pop     si
        pop     dx
        pop     cx
        pop     bx
        pop     ax
        ret

dos:    cmp     ah, 0fdh
        je      control
        test    byte [cs:noting], 1
        jz      .pass
        mov     [cs:saved_si], si
        mov     byte [cs:kind], 'D'
        call    note_call
        cmp     ah, 4bh
        je      .pass
        pushf
        call    far [cs:old21]
        mov     byte [cs:kind], 'd'     ; MOV and JMP keep the flags
        jmp     note_return
.pass:  jmp     far [cs:old21]

disk:   test    byte [cs:noting], 1
        jz      .pass
        mov     byte [cs:kind], 'B'
        call    note_call
        pushf
        call    far [cs:old13]
        mov     byte [cs:kind], 'b'
        jmp     note_return
.pass:  jmp     far [cs:old13]

; An entry of [kind] for the call on its way in.
note_call:
        push    bp
        mov     [cs:saved_es], es
        mov     byte [cs:carry], 0
        call    note
        pop     bp
        ret

; An entry of [kind] for the call on its way out, then back to the caller
; with the flags the call left.
note_return:
        push    bp
        pushf
        mov     [cs:saved_es], es
        mov     byte [cs:carry], 0
        jnc     .noted
        mov     byte [cs:carry], 1
.noted: call    note
        popf
        pop     bp
        retf    2

; INT 21h FDh, the resident copy's own: AL 1 starts noting, 0 stops,
; 2 gives the table in ES:BX and its entries in CX.
control:
        cmp     al, 1
        jne     .stop
        mov     word [cs:count], 0
        mov     byte [cs:noting], 1
        iret
.stop:  cmp     al, 0
        jne     .give
        mov     byte [cs:noting], 0
        iret
.give:  push    cs
        pop     es
        mov     bx, table
        mov     cx, [cs:count]
        iret

table:
resident_bytes equ table - $$ + 100h + entries * 32

main:   mov     si, 81h
.blank: lodsb
        cmp     al, ' '
        je      .blank
        cmp     al, 'I'
        je      install
        cmp     al, 'N'
        je      start_noting
        cmp     al, 'W'
        je      write_table
        int     20h

start_noting:
        mov     ax, 0fd01h
        int     21h
        int     20h

install:
        mov     ax, 3521h
        int     21h
        mov     [old21], bx
        mov     [old21+2], es
        mov     ax, 3513h
        int     21h
        mov     [old13], bx
        mov     [old13+2], es
        mov     ax, 2521h
        mov     dx, dos
        int     21h
        mov     ax, 2513h
        mov     dx, disk
        int     21h
        mov     dx, (resident_bytes + 15) / 16
        mov     ax, 3100h
        int     21h

write_table:
        mov     ax, 0fd00h
        int     21h
.blank: lodsb
        cmp     al, ' '
        je      .blank
        dec     si
        mov     dx, si
.end:   lodsb
        cmp     al, 13
        jne     .end
        mov     byte [si-1], 0
        mov     ax, 0fd02h
        int     21h
        push    es
        push    bx
        push    cx
        mov     ah, 3ch
        xor     cx, cx
        int     21h
        mov     bx, ax
        pop     cx
        shl     cx, 5
        pop     dx
        pop     ds
        mov     ah, 40h
        int     21h
        mov     ah, 3eh
        int     21h
        int     20h
