/* A .COM program: one segment, loaded at offset 100h after the PSP. */
ENTRY(_start)

SECTIONS
{
    . = 0x100;
    .text : { KEEP(*(.text.start)) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) *(.data.rel.ro .data.rel.ro.*) }
    .data : { *(.data .data.*) }
    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    . = ALIGN(4);
    __bss_start = .;
    .bss (NOLOAD) : { *(.bss .bss.*) *(COMMON) }
    . = ALIGN(4);
    __bss_end = .;
    /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) }
}

/* Nothing runs constructors here. */
ASSERT(SIZEOF(.init_array) == 0, "static constructors are not run in a .COM program")

/* Past 64 KiB an address wraps onto the program's own first bytes without a
   fault, so the segment must hold the program, its data and its stack. */
__stack_size = 0x1000;
ASSERT(__bss_end + __stack_size <= 0xFFFE, "program, data and stack exceed one 64 KiB segment")
