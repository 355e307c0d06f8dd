#include "run_claim.h"

#include "../asciz.h"
#include "dos_calls.h"
#include "dos_platform.h"
#include "name_resolution.h"

namespace brimzel::dos {
namespace {

inline constexpr uint32_t file_not_found = 0x02;
inline constexpr uint32_t access_denied = 0x05;
inline constexpr uint32_t drive_not_ready = 0x15;
inline constexpr uint32_t sharing_violation = 0x20;
inline constexpr uint32_t lock_violation = 0x21;
// Read and write access, every other program denied; on DOS 3 and later
// not inherited either, so the command interpreter that runs the copy
// holds no copy of it.
inline constexpr uint32_t exclusive_access = 0x12;
inline constexpr uint32_t not_inherited = 0x80;

// The 1984 multitasking DOS answers a file held by another program with
// error 15h. DOS 3 and later with SHARE answer an open in a sharing mode
// with 05h, as for a read-only file, and tell the two apart only by the
// extended error: 20h, or 21h for a locked region.
[[nodiscard]] bool is_held_elsewhere(uint32_t error, bool dos3) {
    if (!dos3) return error == drive_not_ready;
    if (error == access_denied) error = extended_error();
    return error == sharing_violation || error == lock_violation;
}

[[nodiscard]] lock_attempt open_exclusive(const char* asciz, bool dos3, uint32_t& handle,
                                          uint32_t& error) {
    registers r;
    r.ax = 0x3D00 | exclusive_access | (dos3 ? not_inherited : 0u);
    r.dx = offset_of(asciz);
    if (!call_dos(r)) {
        handle = r.ax & 0xFFFF;
        return lock_attempt::held;
    }
    error = r.ax & 0xFFFF;
    return is_held_elsewhere(error, dos3) ? lock_attempt::busy : lock_attempt::unavailable;
}

}  // namespace

// INT 2Fh 1000h, SHARE's installation check, exists from DOS 3.0 on; a
// DOS 2 kernel may have no handler behind INT 2Fh at all, so it is not
// asked there.
bool dos_shares_files(bool dos3) {
    if (!dos3) return true;
    uint32_t ax = 0x1000;
    asm volatile("int $0x2F" : "+a"(ax) : : "ebx", "ecx", "edx", "esi", "edi", "memory", "cc");
    return (ax & 0xFF) == 0xFF;
}

// A missing file is created (3Ch, which gives no sharing mode) and opened
// again. Another run may create it or take it in between: its hold then
// shows as a sharing error, here or in the second open. A DOS that refuses
// the sharing mode itself (DOS 2 without sharing) has the new file deleted
// again, so that nothing is left.
lock_attempt try_lock_file(const char* asciz, bool dos3, uint32_t& handle) {
    uint32_t error = 0;
    lock_attempt attempt = open_exclusive(asciz, dos3, handle, error);
    if (attempt != lock_attempt::unavailable || error != file_not_found) return attempt;
    registers create;
    create.ax = 0x3C00;
    create.cx = 0;
    create.dx = offset_of(asciz);
    const bool created = !call_dos(create);
    if (created) {
        registers close;
        close.ax = 0x3E00;
        close.bx = create.ax;
        (void)call_dos(close);
    }
    attempt = open_exclusive(asciz, dos3, handle, error);
    if (created && attempt == lock_attempt::unavailable) {
        registers remove;
        remove.ax = 0x4100;
        remove.dx = offset_of(asciz);
        (void)call_dos(remove);
    }
    return attempt;
}

// INT 21h 4202h gives the file's size; then 3Eh, then 41h. A delete that
// fails (another run has the file open by now) leaves it to that run.
void unlock_file(uint32_t handle, const char* asciz) {
    registers size;
    size.ax = 0x4202;
    size.bx = handle;
    size.cx = 0;
    size.dx = 0;
    const bool empty = !call_dos(size) && (size.ax & 0xFFFF) == 0 && (size.dx & 0xFFFF) == 0;
    registers close;
    close.ax = 0x3E00;
    close.bx = handle;
    (void)call_dos(close);
    if (!empty) return;
    registers remove;
    remove.ax = 0x4100;
    remove.dx = offset_of(asciz);
    (void)call_dos(remove);
}

// INT 21h 2Ch: the clock's hundredths in DL change with every timer tick.
[[gnu::noinline]] void pause_between_attempts() {
    registers first;
    first.ax = 0x2C00;
    (void)call_dos(first);
    registers now;
    do {
        now.ax = 0x2C00;
        (void)call_dos(now);
    } while ((now.dx & 0xFF) == (first.dx & 0xFF));
}

// The lock file of the directory that holds `name`, by its full path; none
// when the path cannot be had.
status dos_platform::lock_directory_of(text_view name, size_t index) {
    static constexpr text_constant lock_name{"TEMP.TF$"};
    char* full = locks_[index].name.bytes;
    BRIMZEL_TRY(resolve_full_path(name, locks_[index].name.bytes));
    size_t directory_end = asciz_size(full);
    while (directory_end > 0 && full[directory_end - 1] != '\\') --directory_end;
    if (directory_end == 0 || directory_end + lock_name.size >= path_capacity)
        return status::failed;
    copy_bytes(reinterpret_cast<uint8_t*>(full + directory_end), lock_name);
    full[directory_end + lock_name.size] = '\0';
    return status::ok;
}

// Waits while another program holds the lock file; the interrupt key ends
// the wait, and the run, with nothing changed. Where there is no lock to be
// had the run goes on without it.
status dos_platform::wait_for_lock(size_t index) {
    lock_file& lock = locks_[index];
    while (true) {
        lock_attempt attempt = try_lock_file(lock.name.bytes, has_full_path_call_, lock.handle);
        if (attempt != lock_attempt::busy) {
            if (attempt != lock_attempt::held) lock.handle = no_lock;
            return status::ok;
        }
        if (interrupted()) return status::failed;
        pause_between_attempts();
    }
}

// Where DOS shares files between programs running at once, the run holds
// the lock file of its current directory, for "temp.tf_", and of the named
// file's directory, taken in the order of their full paths; where it does
// not, one program runs at a time and nothing is held.
status dos_platform::claim_temporary_file(text_view name) {
    if (!dos_shares_files(has_full_path_call_)) return status::ok;
    BRIMZEL_TRY(lock_directory_of(literal("TEMP.TF_"), 0));
    char* current = locks_[0].name.bytes;
    char* named = locks_[1].name.bytes;
    if (lock_directory_of(name, 1) != status::ok || same_asciz(current, named)) named[0] = '\0';
    size_t i = 0;
    while (current[i] != '\0' && current[i] == named[i]) ++i;
    const bool named_first =
        named[0] != '\0' && static_cast<uint8_t>(named[i]) < static_cast<uint8_t>(current[i]);
    for (size_t k = 0; k < 2; ++k) {
        const size_t index = named_first ? 1 - k : k;
        if (locks_[index].name.bytes[0] == '\0') continue;
        if (wait_for_lock(index) != status::ok) {
            release_temporary_file();
            return status::failed;
        }
    }
    return status::ok;
}

void dos_platform::release_temporary_file() {
    for (lock_file& lock : locks_) {
        if (lock.handle == no_lock) continue;
        unlock_file(lock.handle, lock.name.bytes);
        lock.handle = no_lock;
    }
}

}  // namespace brimzel::dos
