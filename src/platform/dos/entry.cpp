// The MS-DOS program: critical errors answered, break checking off, one run,
// and the user's break setting back before the exit status goes to DOS (the
// interrupt key is the program's from start.S on).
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

void answer_critical_errors_with_failure() {
    registers r;
    r.ax = 0x2524;
    r.dx = offset_of(reinterpret_cast<const void*>(&brimzel_critical_error));
    (void)call_dos(r);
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
    answer_critical_errors_with_failure();
    uint8_t user_break_setting = exchange_break_setting(0);
    system.start(user_break_setting);
    int exit_status = brimzel::run_patcher(system);
    system.settle_interrupt_key();
    (void)exchange_break_setting(user_break_setting);
    brimzel_dos_exit(static_cast<uint32_t>(exit_status));
}
