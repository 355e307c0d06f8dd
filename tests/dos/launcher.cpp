// RUN.COM, the DOS tests' launcher: RUN.COM PROGRAM BASE runs PROGRAM with
// the exact command tail held in the file BASE.TAI, which no shell would
// keep as it is (doubled and trailing blanks, a leading blank, none at all),
// and writes to BASE.STA the child's exit code and the break setting before
// and after it: "STATUS BEFORE AFTER", or "E" and the DOS error when the
// child could not be started. Break checking is switched on before the
// child runs, so that BEFORE and AFTER show whether the child restored it.
// RUN.COM PROGRAM BASE NAME=VALUE... gives the child a copy of the
// environment with those settings made, "NAME=" removing NAME: some command
// interpreters reload themselves through COMSPEC after every program, so
// the batch file cannot change it. A word /LEAVE=KIB (or /LEAVE=NP, N
// paragraphs of 16 bytes) among the settings leaves the child only that much
// memory, the rest held by RUN.COM until the child ends; /BREAKOFF switches
// break checking off before the child runs instead of on; /HOST=L writes the
// letter L to COM1 just before the child starts and waits for a byte back,
// as HOST.COM does, so that what the host then does for the run (a key it
// sends after a delay) counts from the child's start, not RUN.COM's. A word
// /FAILDEL has the child's first delete (INT 21h 41h) done and then reported
// as failed (failing_delete.S). A word /HOLD has RUN.COM hold the current
// directory's lock file, TEMP.TF$, as another run would, while the child
// runs, and press Ctrl-Break for it two seconds in (interrupt_key_later.S).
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
char settings[4][128];
size_t setting_count = 0;
uint32_t leave_paragraphs = 0;
bool hold_lock = false;
uint8_t break_for_the_child = 1;
uint8_t host_letter = 0;
alignas(16) uint8_t environment[2048];
uint8_t source[sizeof environment];
uint8_t tail[130];
char report[32];

// Copies one blank-separated word of `text` from `position` into `word`.
size_t take_word(const uint8_t* text, size_t size, size_t position, char* word) {
    while (position < size && text[position] == ' ') ++position;
    size_t length = 0;
    while (position < size && text[position] != ' ' && length < 120)
        word[length++] = static_cast<char>(text[position++]);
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

// Whether the entry at `entry` is for the variable `setting` names.
bool same_name(const uint8_t* entry, const char* setting) {
    size_t i = 0;
    while (setting[i] != '=' && setting[i] != '\0' && entry[i] == static_cast<uint8_t>(setting[i]))
        ++i;
    return setting[i] == '=' && entry[i] == '=';
}

// Copies the environment at SEGMENT into `environment` with each of the
// `setting_count` settings ("NAME=VALUE", or "NAME=" to remove NAME) made;
// returns the copy's segment.
uint16_t environment_with_settings(uint16_t segment, uint16_t own_segment) {
    brimzel::dos::brimzel_copy_far(segment, 0, source, sizeof source - 2);
    source[sizeof source - 2] = 0;
    source[sizeof source - 1] = 0;
    size_t in = 0;
    size_t out = 0;
    while (in < sizeof source - 1 && source[in] != 0) {
        size_t start = in;
        while (in < sizeof source - 1 && source[in] != 0) ++in;
        ++in;
        bool replaced = false;
        for (size_t k = 0; k < setting_count; ++k)
            replaced = replaced || same_name(source + start, settings[k]);
        if (replaced) continue;
        for (size_t i = start; i < in && out < sizeof environment - 2; ++i)
            environment[out++] = source[i];
    }
    for (size_t k = 0; k < setting_count; ++k) {
        const char* setting = settings[k];
        size_t equals = 0;
        while (setting[equals] != '=' && setting[equals] != '\0') ++equals;
        if (setting[equals] != '=' || setting[equals + 1] == '\0') continue;
        for (size_t i = 0; setting[i] != '\0' && out < sizeof environment - 2; ++i) {
            environment[out++] = static_cast<uint8_t>(setting[i]);
        }
        environment[out++] = 0;
    }
    environment[out++] = 0;
    environment[out++] = 0;
    return static_cast<uint16_t>(own_segment + (offset_of(environment) >> 4));
}

// Takes "/LEAVE=KIB" or "/LEAVE=NP" (N paragraphs) into leave_paragraphs;
// false for any other word.
bool take_leave(const char* word) {
    const char* option = "/LEAVE=";
    size_t i = 0;
    while (option[i] != '\0' && word[i] == option[i]) ++i;
    if (option[i] != '\0') return false;
    for (; word[i] >= '0' && word[i] <= '9'; ++i)
        leave_paragraphs = leave_paragraphs * 10 + static_cast<uint32_t>(word[i] - '0');
    if (word[i] != 'P') leave_paragraphs *= 64;
    return true;
}

// Takes "/BREAKOFF"; false for any other word.
bool take_break_off(const char* word) {
    const char* option = "/BREAKOFF";
    size_t i = 0;
    while (option[i] != '\0' && word[i] == option[i]) ++i;
    if (option[i] != '\0' || word[i] != '\0') return false;
    break_for_the_child = 0;
    return true;
}

// Takes "/HOST=L"; false for any other word.
bool take_host(const char* word) {
    const char* option = "/HOST=";
    size_t i = 0;
    while (option[i] != '\0' && word[i] == option[i]) ++i;
    if (option[i] != '\0' || word[i] == '\0') return false;
    host_letter = static_cast<uint8_t>(word[i]);
    return true;
}

// The letter to COM1's transmit register, then the UART polled until a
// byte comes back: DOS's COM1 goes through the BIOS, which gives up.
void ask_host(uint8_t letter) {
    asm volatile(
        "movw $0x3f8, %%dx\n\t"
        "outb %%al, %%dx\n\t"
        "movw $0x3fd, %%dx\n"
        "1:\n\t"
        "inb %%dx, %%al\n\t"
        "testb $1, %%al\n\t"
        "jz 1b\n\t"
        "movw $0x3f8, %%dx\n\t"
        "inb %%dx, %%al"
        :
        : "a"(static_cast<uint32_t>(letter))
        : "edx", "memory", "cc");
}

// Allocates all free memory but `kept` paragraphs, so that the child is
// loaded into what is left; DOS frees the block when RUN.COM ends.
void hold_all_memory_but(uint32_t kept) {
    registers largest;
    largest.ax = 0x4800;
    largest.bx = 0xFFFF;
    (void)call_dos(largest);  // fails, with the largest free block in BX
    uint32_t paragraphs = largest.bx & 0xFFFF;
    if (paragraphs <= kept) return;
    registers hold;
    hold.ax = 0x4800;
    hold.bx = paragraphs - kept;
    (void)call_dos(hold);
}

// INT 21h 35h for INT 23h, which answers in ES:BX.
void read_interrupt_key_vector(uint16_t& offset, uint16_t& segment) {
    uint32_t bx;
    uint16_t es;
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %1\n\tpopw %%es"
                 : "=b"(bx), "=r"(es)
                 : "a"(0x3523u)
                 : "memory", "cc");
    offset = static_cast<uint16_t>(bx);
    segment = es;
}

// INT 21h 25h for INT 23h, which takes DS:DX.
void set_interrupt_key_vector(uint16_t offset, uint16_t segment) {
    asm volatile("pushw %%ds\n\tmovw %%bx, %%ds\n\tint $0x21\n\tpopw %%ds"
                 :
                 : "a"(0x2523u), "d"(static_cast<uint32_t>(offset)),
                   "b"(static_cast<uint32_t>(segment))
                 : "memory", "cc");
}

void ignore_interrupt_key() {
    set_interrupt_key_vector(static_cast<uint16_t>(offset_of(reinterpret_cast<const void*>(
                                 &brimzel::dos::brimzel_interrupt_key_handler))),
                             brimzel::dos::program_segment());
}

extern "C" {
void brimzel_test_failing_delete();
extern uint32_t brimzel_test_previous_dos;
extern uint8_t brimzel_test_delete_armed;
void brimzel_test_timer_tick();
extern uint32_t brimzel_test_previous_timer;
extern uint16_t brimzel_test_ticks_left;
}

// INT 21h 35h: the far pointer in vector `number`.
uint32_t read_vector(uint32_t number) {
    uint32_t bx;
    uint16_t es;
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %1\n\tpopw %%es"
                 : "=b"(bx), "=r"(es)
                 : "a"(0x3500u | number)
                 : "memory", "cc");
    return (static_cast<uint32_t>(es) << 16) | (bx & 0xFFFF);
}

// INT 21h 25h, which takes DS:DX.
void set_vector(uint32_t number, uint32_t far_pointer) {
    asm volatile("pushw %%ds\n\tmovw %%bx, %%ds\n\tint $0x21\n\tpopw %%ds"
                 :
                 : "a"(0x2500u | number), "d"(far_pointer & 0xFFFF), "b"(far_pointer >> 16)
                 : "memory", "cc");
}

uint32_t far_pointer_to(void (*code)()) {
    return static_cast<uint32_t>(brimzel::dos::program_segment()) << 16 |
           offset_of(reinterpret_cast<const void*>(code));
}

// The lock file as a run holds it: read and write, every other program
// denied. Returns its handle, or 0xFFFF.
const char lock_name[] = "TEMP.TF$";
uint32_t hold_lock_file() {
    uint32_t created = open_file(lock_name, 0x3C00);
    if (created == 0xFFFF) return created;
    registers close;
    close.ax = 0x3E00;
    close.bx = created;
    (void)call_dos(close);
    return open_file(lock_name, 0x3D12);
}

void let_go_of_lock_file(uint32_t handle) {
    registers r;
    r.ax = 0x3E00;
    r.bx = handle;
    (void)call_dos(r);
    r.ax = 0x4100;
    r.dx = offset_of(lock_name);
    (void)call_dos(r);
}

bool is_word(const char* word, const char* option) {
    size_t i = 0;
    while (option[i] != '\0' && word[i] == option[i]) ++i;
    return option[i] == '\0' && word[i] == '\0';
}

}  // namespace

extern "C" [[noreturn]] void brimzel_dos_main() {
    // The interrupt key the tests send is meant for the child: RUN.COM
    // itself notes it and goes on, while the child starts with the handler
    // RUN.COM was given, DOS's own, as it would from the command line.
    uint16_t dos_key_offset = 0;
    uint16_t dos_key_segment = 0;
    read_interrupt_key_vector(dos_key_offset, dos_key_segment);
    ignore_interrupt_key();
    uint8_t psp[0x100];
    uint16_t segment = brimzel::dos::program_segment();
    brimzel::dos::brimzel_copy_far(segment, 0, psp, sizeof psp);
    size_t position = take_word(psp + 0x81, psp[0x80], 0, program);
    position = take_word(psp + 0x81, psp[0x80], position, base);
    while (setting_count < 4) {
        position = take_word(psp + 0x81, psp[0x80], position, settings[setting_count]);
        if (settings[setting_count][0] == '\0') break;
        if (take_leave(settings[setting_count])) continue;
        if (take_break_off(settings[setting_count])) continue;
        if (take_host(settings[setting_count])) continue;
        if (is_word(settings[setting_count], "/FAILDEL")) {
            brimzel_test_delete_armed = 1;
            continue;
        }
        if (is_word(settings[setting_count], "/HOLD")) {
            hold_lock = true;
            continue;
        }
        ++setting_count;
    }
    uint16_t child_environment = 0;
    if (setting_count > 0) {
        child_environment =
            environment_with_settings(static_cast<uint16_t>(psp[0x2C] | psp[0x2D] << 8), segment);
    }
    tail[1] = 0x0D;
    read_tail();

    registers shrink;
    shrink.ax = 0x4A00;
    shrink.bx = 0x1000;
    (void)call_dos(shrink);
    if (leave_paragraphs != 0) hold_all_memory_but(leave_paragraphs);
    (void)brimzel::dos::exchange_break_setting(break_for_the_child);
    uint8_t before = break_setting();
    exec_parameters parameters{child_environment,
                               static_cast<uint16_t>(offset_of(tail)),
                               segment,
                               0x5C,
                               segment,
                               0x6C,
                               segment};
    if (host_letter != 0) ask_host(host_letter);
    set_interrupt_key_vector(dos_key_offset, dos_key_segment);
    const bool hooked = brimzel_test_delete_armed != 0;
    if (hooked) {
        brimzel_test_previous_dos = read_vector(0x21);
        set_vector(0x21, far_pointer_to(&brimzel_test_failing_delete));
    }
    uint32_t lock = 0xFFFF;
    if (hold_lock) {
        lock = hold_lock_file();
        brimzel_test_ticks_left = 36;
        brimzel_test_previous_timer = read_vector(0x1C);
        set_vector(0x1C, far_pointer_to(&brimzel_test_timer_tick));
    }
    uint32_t error = brimzel::dos::brimzel_dos_exec(program, &parameters);
    if (hooked) set_vector(0x21, brimzel_test_previous_dos);
    if (hold_lock) {
        set_vector(0x1C, brimzel_test_previous_timer);
        if (lock != 0xFFFF) let_go_of_lock_file(lock);
    }
    ignore_interrupt_key();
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
