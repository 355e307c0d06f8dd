// The run's start (which DOS, the command tail, the interpreter and the far
// block), the console and the interrupt key. The other operations are in
// the files of their concern: name_resolution, dos_io, file_attributes,
// memory, command_interpreter and run_claim.
#include "dos_platform.h"

#include "dos_calls.h"
#include "standard_handles.h"

namespace brimzel::dos {
namespace {

inline constexpr uint32_t console_handle = 1;

// Offsets in the program segment prefix.
inline constexpr size_t tail_length_offset = 0x80;
inline constexpr size_t tail_offset = 0x81;
inline constexpr size_t environment_segment_offset = 0x2C;

// Function 60h came with DOS 3.0, as did the answer "fail" to a critical
// error. A DOS without it leaves the carry clear and the buffer untouched.
[[nodiscard]] bool dos_has_full_path_call() {
    static constexpr char here[] = ".";
    char full[path_capacity] = {};
    index_registers r;
    r.ax = 0x6000;
    r.si = offset_of(here);
    r.di = offset_of(full);
    return call_dos(r) || full[0] != '\0';
}

// INT 21h 30h: DOS 1 leaves AL 0. Handles, which the program uses
// throughout, came with DOS 2.0, and the program asks for 2.10.
[[nodiscard]] bool dos_version_is_supported() {
    registers r;
    r.ax = 0x3000;
    (void)call_dos(r);
    uint32_t major = r.ax & 0xFF;
    uint32_t minor = (r.ax >> 8) & 0xFF;
    return major > 2 || (major == 2 && minor >= 10);
}

}  // namespace

void dos_platform::start(uint8_t user_break_setting) {
    user_break_setting_ = user_break_setting;
    version_supported_ = dos_version_is_supported();
    if (version_supported_) has_full_path_call_ = dos_has_full_path_call();
    brimzel_dos_takes_fail = has_full_path_call_ ? 1 : 0;
    // The prefix sits at offset 0, where a C++ pointer may not point.
    uint8_t psp[0x100];
    brimzel_copy_far(program_segment(), 0, psp, sizeof psp);
    const auto environment_segment = static_cast<uint16_t>(
        psp[environment_segment_offset] | psp[environment_segment_offset + 1] << 8);
    choose_command_interpreter(environment_segment);
    // The block's size, in the memory control block just before it.
    brimzel_copy_far(environment_segment - 1u, 3, &environment_paragraphs_,
                     sizeof environment_paragraphs_);
    size_t length = psp[tail_length_offset];
    if (length > sizeof tail_) length = sizeof tail_;
    tail_size_ = 0;
    while (tail_size_ < length && psp[tail_offset + tail_size_] != carriage_return) {
        tail_[tail_size_] = psp[tail_offset + tail_size_];
        ++tail_size_;
    }
    if (version_supported_) take_far_memory();
}

// On a DOS older than the program needs, the run fails before it touches
// any file.
status dos_platform::read_command_tail(text_view& tail) {
    if (!version_supported_) return status::failed;
    tail = {tail_, tail_size_};
    return status::ok;
}

// With break checking off, DOS looks for a Ctrl-C waiting at the keyboard
// only in its console calls, and some kernels, asked by INT 21h 0Bh, echo
// "^C" and a line end to standard output, into the user's redirected file.
// So the BIOS's keyboard buffer is looked at instead (INT 16h 01h, the first
// key waiting, if any), and a Ctrl-C there is taken out of it (00h), so that
// no later console call finds it. A Ctrl-Break reaches the program's INT 1Bh
// handler straight from the BIOS, which leaves a key of 0 as its mark: that
// is taken too, or a Ctrl-C behind it would never be seen.
bool dos_platform::interrupted() {
    if (interrupts_held_) return false;
    uint32_t key = 0;
    uint8_t waiting = 0;
    asm volatile("movb $0x01, %%ah\n\tint $0x16\n\tsetnz %1"
                 : "=a"(key), "=q"(waiting)
                 :
                 : "memory", "cc");
    static constexpr uint32_t control_c = 0x03;
    static constexpr uint32_t break_mark = 0x0000;
    if (waiting != 0 && ((key & 0xFF) == control_c || (key & 0xFFFF) == break_mark)) {
        asm volatile("xorb %%ah, %%ah\n\tint $0x16" : : : "eax", "memory", "cc");
        brimzel_interrupt_key_pressed = 1;
    }
    return brimzel_interrupt_key_pressed != 0;
}

void dos_platform::write_console(text_view bytes) {
    registers r;
    r.ax = 0x4000;
    r.bx = console_handle;
    r.cx = static_cast<uint32_t>(bytes.size);
    r.dx = offset_of(bytes.data);
    (void)call_dos(r);
}

// A Ctrl-Break the program's INT 1Bh handler took may still be pending in
// the kernel or its console driver (FreeDOS notes it apart from the
// keyboard buffer), and would reach the user's shell after the exit as an
// interrupt of its own. INT 21h 0Bh has DOS act on it while the program's
// INT 23h handler is in place, which only notes it, with standard output
// on NUL, where DOS's "^C" goes.
void dos_platform::settle_interrupt_key() {
    quiet_standard_handles quiet;
    if (quiet.silence()) asm volatile("movb $0x0B, %%ah\n\tint $0x21" : : : "eax", "memory", "cc");
    quiet.restore();
}

// The key is still noted by the program's handler, so that it never reaches
// DOS, but nothing fails for it until the hold ends; a Ctrl-C still waiting
// at the keyboard then is taken too, so that it ends nothing after the run.
void dos_platform::hold_interrupts() { interrupts_held_ = true; }
void dos_platform::release_interrupts() {
    interrupts_held_ = false;
    (void)interrupted();
}

}  // namespace brimzel::dos
