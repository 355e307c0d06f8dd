// The layout facts the C++ code and the assembly routines both work by.
// Both include this file, so it holds nothing but #define lines.
#pragma once

// The block a .COM program keeps for itself, in paragraphs of 16 bytes: its
// one 64 KiB segment, which holds the program, its data and its stack.
#define BRIMZEL_PROGRAM_PARAGRAPHS 0x1000

// A file buffer past the program's segment: 32 KiB at segment:0.
#define BRIMZEL_FAR_SIZE 0x8000

// The far_file that describes one such buffer (far_buffer.h), by the
// offsets of its 16-bit fields: the file's handle (BRIMZEL_FAR_NONE when it
// serves none), the buffer's segment, the first byte not yet read, and the
// bytes held.
#define BRIMZEL_FAR_HANDLE 0
#define BRIMZEL_FAR_SEGMENT 2
#define BRIMZEL_FAR_START 4
#define BRIMZEL_FAR_COUNT 6
#define BRIMZEL_FAR_NONE 0xFFFF

// What brimzel_dos_read returns when DOS reports a failure: more than any
// count of bytes it can return.
#define BRIMZEL_READ_FAILED 0x10000
