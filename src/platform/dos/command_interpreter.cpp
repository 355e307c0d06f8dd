// The command interpreter, found through COMSPEC, and the child that runs
// the copy command.
#include "../asciz.h"
#include "child_tail.h"
#include "dos_calls.h"
#include "dos_platform.h"
#include "environment_block.h"
#include "file_attributes.h"
#include "memory.h"
#include "name_resolution.h"
#include "standard_handles.h"

namespace brimzel::dos {
namespace {

// Offsets in the program segment prefix.
inline constexpr size_t first_file_control_block = 0x5C;
inline constexpr size_t second_file_control_block = 0x6C;

}  // namespace

// The program named by the first "COMSPEC=" entry, else \COMMAND.COM; the
// environment is read once, at the start, an entry at a time through a
// window that holds "COMSPEC=" and the longest path, so that the memory of
// a whole copy goes to the file buffers.
void dos_platform::choose_command_interpreter(uint16_t environment_segment) {
    static constexpr text_constant prefix{"COMSPEC="};
    static constexpr size_t environment_limit = 0x8000;
    uint8_t window[prefix.size + path_capacity];
    const bool found = find_in_environment(
        prefix, window, environment_limit,
        [&](size_t offset) {
            brimzel_copy_far(environment_segment, offset, window, sizeof window);
        },
        [&](text_view value) { return to_asciz(value, interpreter_.bytes) == status::ok; });
    if (!found) (void)to_asciz(literal("\\COMMAND.COM"), interpreter_.bytes);
}

// The last call before the named file is deleted: the interrupt key, and
// memory that is clearly too small to load the interpreter, fail the run
// while nothing is changed.
status dos_platform::find_command_interpreter() {
    if (interrupted()) return status::failed;
    found_file found;
    BRIMZEL_TRY(
        find_file(view_of_asciz(interpreter_.bytes), normal_files | kept_file_attributes, found));
    return ok_if(free_memory_for_interpreter(found));
}

// The command interpreter makes the copy, once the file is deleted.
status dos_platform::prepare_copy(const copy_command&, deleted_file&, file_handle& copy,
                                  text_digest&) {
    copy = no_file;
    return status::ok;
}

// COMMAND.COM /C runs the command; its own result is never reported, so the
// caller checks the copy. The program gives back all memory but its own
// 64 KiB while the child runs, and the user's break setting holds meanwhile.
status dos_platform::run_copy_command(const copy_command& command, const deleted_file&,
                                      file_handle) {
    // The path the user's drives show, not DOS's own: through JOIN, DOS
    // names the joined drive, which no program may reach while it is joined.
    char full[path_capacity];
    BRIMZEL_TRY(build_full_path(command.destination, full));
    child_tail tail;
    BRIMZEL_TRY(build_child_tail(command, has_full_path_call_, view_of_asciz(full), tail));
    uint16_t segment = program_segment();
    // One field a line, so that no offset is read with the segment of the
    // field before it.
    // clang-format off
    exec_parameters parameters{0,
                               static_cast<uint16_t>(offset_of(tail)),
                               segment,
                               static_cast<uint16_t>(first_file_control_block),
                               segment,
                               static_cast<uint16_t>(second_file_control_block),
                               segment};
    // clang-format on
    if (!release_memory()) return status::failed;
    uint32_t available = 0;
    quiet_standard_handles quiet;
    uint32_t error = 1;
    if (quiet.silence()) {
        (void)exchange_break_setting(user_break_setting_);
        if (brimzel_dos_takes_fail != 0) brimzel_guard_critical_errors();
        error = brimzel_dos_exec(interpreter_.bytes, &parameters);
        if (brimzel_dos_takes_fail != 0) brimzel_end_critical_error_guard();
        (void)exchange_break_setting(0);
    }
    quiet.restore();
    if (!resize_program_block(0xFFFF, available)) (void)resize_program_block(available, available);
    return ok_if(error == 0);
}

}  // namespace brimzel::dos
