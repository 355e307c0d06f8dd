// The MS-DOS program: critical errors answered, the interrupt key the
// program's own, break checking off, one run, and the user's break setting
// and break key back before the exit status goes to DOS.
#include "../../run_driver.h"
#include "dos_calls.h"
#include "dos_platform.h"

namespace brimzel::dos {
namespace {

// The platform's state is nearly all zeros and buffers, so it lives in the
// BSS, which costs the image nothing, and is built there at the start
// rather than stored, zeros and all, in the file.
struct in_place {};

alignas(dos_platform) uint8_t system_storage[sizeof(dos_platform)];

struct interrupt_vector {
    uint16_t offset;
    uint16_t segment;
};

// INT 21h 35h, which answers in ES:BX.
[[nodiscard]] interrupt_vector vector_of(uint32_t number) {
    uint32_t offset;
    uint16_t segment;
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %1\n\tpopw %%es"
                 : "=b"(offset), "=r"(segment)
                 : "a"(0x3500 | number)
                 : "memory", "cc");
    return {static_cast<uint16_t>(offset), segment};
}

// INT 21h 25h, which takes DS:DX.
void set_vector(uint32_t number, interrupt_vector vector) {
    asm volatile("pushw %%ds\n\tmovw %%bx, %%ds\n\tint $0x21\n\tpopw %%ds"
                 :
                 : "a"(0x2500 | number), "d"(static_cast<uint32_t>(vector.offset)),
                   "b"(static_cast<uint32_t>(vector.segment))
                 : "memory", "cc");
}

void set_own_vector(uint32_t number, void (*handler)()) {
    set_vector(number, {static_cast<uint16_t>(offset_of(reinterpret_cast<const void*>(handler))),
                        program_segment()});
}

inline constexpr uint32_t break_key_vector = 0x1B;
inline constexpr uint32_t interrupt_key_vector = 0x23;
inline constexpr uint32_t critical_error_vector = 0x24;

[[noreturn]] void exit_with(int exit_status) {
    registers r;
    r.ax = 0x4C00 | static_cast<uint32_t>(exit_status & 0xFF);
    (void)call_dos(r);
    __builtin_unreachable();
}

}  // namespace
}  // namespace brimzel::dos

// Placement with a tag of its own: the program has no <new>.
[[nodiscard]] inline void* operator new(size_t, void* place, brimzel::dos::in_place) noexcept {
    return place;
}

extern "C" [[noreturn]] void brimzel_dos_main() {
    using namespace brimzel::dos;
    auto& system = *new (system_storage, in_place{}) dos_platform;
    set_own_vector(critical_error_vector, &brimzel_critical_error);
    // The interrupt key ends no run at a point of DOS's choosing: the
    // platform turns it into a failure, or holds it while the named file is
    // replaced. DOS puts INT 23h back at the exit; INT 1Bh, the BIOS's, is
    // put back here.
    interrupt_vector user_break_key = vector_of(break_key_vector);
    set_own_vector(interrupt_key_vector, &brimzel_interrupt_key_handler);
    set_own_vector(break_key_vector, &brimzel_interrupt_key_handler);
    uint8_t user_break_setting = exchange_break_setting(0);
    system.start(user_break_setting);
    int exit_status = brimzel::run_patcher(system);
    (void)exchange_break_setting(user_break_setting);
    set_vector(break_key_vector, user_break_key);
    exit_with(exit_status);
}
