// RUN.COM, the DOS tests' launcher: RUN.COM PROGRAM BASE runs PROGRAM with
// the exact command tail held in the file BASE.TAI, which no shell would
// keep as it is (doubled and trailing blanks, a leading blank, none at all),
// and writes to BASE.STA the child's exit code and the break setting before
// and after it: "STATUS BEFORE AFTER", or "E" and the DOS error when the
// child could not be started. Break checking is switched on before the
// child runs, so that BEFORE and AFTER show whether the child restored it.
#include <stddef.h>
#include <stdint.h>

#include "dos_calls.h"

namespace {

using brimzel::dos::call_dos;
using brimzel::dos::exec_parameters;
using brimzel::dos::offset_of;
using brimzel::dos::registers;

char program[128];
char base[128];
uint8_t tail[130];
char report[32];

// Copies one blank-separated word of `text` from `position` into `word`.
size_t take_word(const uint8_t* text, size_t size, size_t position, char* word) {
    while (position < size && text[position] == ' ') ++position;
    size_t length = 0;
    while (position < size && text[position] != ' ' && length < 120) word[length++] = static_cast<char>(text[position++]);
    word[length] = '\0';
    return position;
}

void append_text(char* to, const char* text) {
    while (*to != '\0') ++to;
    while (*text != '\0') *to++ = *text++;
    *to = '\0';
}

void append_number(char* to, uint32_t number) {
    char digits[12];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    while (*to != '\0') ++to;
    while (count > 0) *to++ = digits[--count];
    *to = '\0';
}

[[nodiscard]] uint32_t open_file(const char* name, uint32_t function) {
    registers r;
    r.ax = function;
    r.cx = 0;
    r.dx = offset_of(name);
    return call_dos(r) ? 0xFFFF : (r.ax & 0xFFFF);
}

[[nodiscard]] uint8_t break_setting() {
    registers r;
    r.ax = 0x3300;
    (void)call_dos(r);
    return static_cast<uint8_t>(r.dx);
}

void write_report(const char* text) {
    char name[132] = {};
    append_text(name, base);
    append_text(name, ".STA");
    uint32_t handle = open_file(name, 0x3C00);
    if (handle == 0xFFFF) return;
    size_t size = 0;
    while (text[size] != '\0') ++size;
    registers r;
    r.ax = 0x4000;
    r.bx = handle;
    r.cx = static_cast<uint32_t>(size);
    r.dx = offset_of(text);
    (void)call_dos(r);
    r.ax = 0x3E00;
    r.bx = handle;
    (void)call_dos(r);
}

void read_tail() {
    char name[132] = {};
    append_text(name, base);
    append_text(name, ".TAI");
    uint32_t handle = open_file(name, 0x3D00);
    if (handle == 0xFFFF) return;
    registers r;
    r.ax = 0x3F00;
    r.bx = handle;
    r.cx = 126;
    r.dx = offset_of(tail + 1);
    if (!call_dos(r)) tail[0] = static_cast<uint8_t>(r.ax);
    tail[1 + tail[0]] = 0x0D;
    r.ax = 0x3E00;
    r.bx = handle;
    (void)call_dos(r);
}

}  // namespace

extern "C" [[noreturn]] void brimzel_dos_main() {
    uint8_t psp[0x100];
    uint16_t segment = brimzel::dos::program_segment();
    brimzel::dos::brimzel_copy_far(segment, 0, psp, sizeof psp);
    size_t position = take_word(psp + 0x81, psp[0x80], 0, program);
    (void)take_word(psp + 0x81, psp[0x80], position, base);
    tail[1] = 0x0D;
    read_tail();

    registers shrink;
    shrink.ax = 0x4A00;
    shrink.bx = 0x1000;
    (void)call_dos(shrink);
    (void)brimzel::dos::exchange_break_setting(1);
    uint8_t before = break_setting();
    exec_parameters parameters{0, static_cast<uint16_t>(offset_of(tail)), segment, 0x5C, segment,
                               0x6C, segment};
    uint32_t error = brimzel::dos::brimzel_dos_exec(program, &parameters);
    uint8_t after = break_setting();
    if (error != 0) {
        append_text(report, "E");
        append_number(report, error);
    } else {
        registers code;
        code.ax = 0x4D00;
        (void)call_dos(code);
        append_number(report, code.ax & 0xFF);
        append_text(report, " ");
        append_number(report, before);
        append_text(report, " ");
        append_number(report, after);
    }
    append_text(report, "\r\n");
    write_report(report);
    registers done;
    done.ax = 0x4C00;
    (void)call_dos(done);
    __builtin_unreachable();
}
