#include "run_driver.h"

#include "backend_limits.h"
#include "help_request.h"
#include "patch_file.h"

namespace brimzel {
namespace {

inline constexpr text_constant failure_message{"Brimzel error...\r\n"};

// One run's state. Too large for a small stack, so it lives in static
// storage; constinit keeps it free of start-up code.
struct run_state {
    uint8_t tail_storage[limits::command_tail_capacity] = {};
    pass_storage pass;
    replacing_storage replacing;
    pass_files files;
    bool claimed = false;
};

constinit run_state state;

// The copy is trusted only when the named file is back with every byte.
[[nodiscard]] status verify_copy(platform& system, const copy_command& command) {
    uint64_t copied_size = 0;
    uint64_t source_size = 0;
    BRIMZEL_TRY(system.measure_file(command.destination, copied_size));
    BRIMZEL_TRY(system.measure_file(command.source, source_size));
    return ok_if(copied_size == source_size);
}

// Until the copy is verified and on stable storage, the temporary file holds
// the only whole copy of the text, so it is deleted last, and it is
// read-only from before the named file is deleted: a run cut short in
// between leaves it so, and every later run, waiting or new, refuses to
// open it for writing and changes nothing until the user has put the text
// back. Some copies take the source's read-only state with them, which
// keeps a copy cut short from being deleted by the next run as the named
// file; once it is committed it loses that state, which the named file did
// not have (its delete would have been refused).
[[nodiscard]] status put_copy_in_place(platform& system, const copy_command& command,
                                       deleted_file& deleted) {
    BRIMZEL_TRY(system.set_read_only(command.source, true));
    if (system.delete_file(command.destination, deleted) != status::ok) {
        // Nothing is lost yet: the next run may write "temp.tf_" again.
        (void)system.set_read_only(command.source, false);
        return status::failed;
    }
    BRIMZEL_TRY(system.run_copy_command(command, deleted));
    BRIMZEL_TRY(verify_copy(system, command));
    BRIMZEL_TRY(system.commit_file(command.destination));
    // Replaced, checked and committed: the run has done its job, and nothing
    // after this can undo it, so nothing after this fails it. A "temp.tf_"
    // that cannot be made writable or deleted is left holding the same text
    // as the file, which the next run refuses or writes over.
    (void)system.set_read_only(command.destination, false);
    // The named file's record has served its copy.
    if (system.set_read_only(command.source, false) == status::ok) {
        (void)system.delete_file(command.source, deleted);
    }
    return status::ok;
}

[[nodiscard]] status run_stages(platform& system, run_state& run) {
    text_view tail;
    BRIMZEL_TRY(system.read_command_tail(tail));
    if (answer_help_request(system, tail)) return status::ok;
    run_fields fields = split_command_tail(tail, {run.tail_storage, sizeof run.tail_storage});
    // Taken before the named file is opened: a run waiting for another on
    // the same file must read what that one put back, not the text it
    // deleted.
    BRIMZEL_TRY(system.claim_temporary_file(fields.file_name));
    run.claimed = true;
    BRIMZEL_TRY(patch_file(system, run.files, fields, run.pass));
    return replace_named_file(system, fields.file_name, run.replacing);
}

// A failure while closing is not trapped again: the exit status says it all.
void close_open_files(platform& system, pass_files& files) {
    if (files.input.is_open()) (void)files.input.close(system);
    if (files.temporary.is_open()) (void)files.temporary.close(system, durability::as_written);
}

}  // namespace

status replace_named_file(platform& system, text_view file_name, replacing_storage& storage) {
    copy_command command;
    BRIMZEL_TRY(build_copy_command(temporary_file_name, file_name, storage.command, command));
    BRIMZEL_TRY(system.find_command_interpreter());
    system.hold_interrupts();
    status replaced = put_copy_in_place(system, command, storage.deleted);
    system.release_interrupts();
    return replaced;
}

// The failure trap: every failure of a run ends here, and only here.
int run_patcher(platform& system) {
    int exit_status = exit_success;
    if (run_stages(system, state) != status::ok) {
        system.write_console(failure_message);
        close_open_files(system, state.files);
        exit_status = exit_failure;
    }
    // Only once "temp.tf_" is closed, so that the next run never opens it
    // while this one still writes to it.
    if (state.claimed) {
        system.release_temporary_file();
        state.claimed = false;
    }
    return exit_status;
}

}  // namespace brimzel
