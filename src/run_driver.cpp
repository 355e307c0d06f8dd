#include "run_driver.h"

#include "backend_limits.h"
#include "failure_message.h"
#include "help_request.h"
#include "patch_file.h"

namespace brimzel {
namespace {

inline constexpr text_constant failure_message{BRIMZEL_FAILURE_MESSAGE};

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

// The copy is trusted only when it holds every byte the pass wrote, in
// order, and nothing more: the pass's own digest, not "temp.tf_" as it is
// by now, which another program may have changed or put another file under.
[[nodiscard]] status check_copy(platform& system, file_handle copy, const text_digest& written,
                                byte_span buffer) {
    text_digest read_back;
    while (true) {
        size_t count = 0;
        BRIMZEL_TRY(system.read(copy, buffer, count));
        if (count == 0) break;
        read_back.add({buffer.data, count});
    }
    return ok_if(read_back == written);
}

// A digest that sums nothing serves a check by size and no other.
static_assert(limits::digest_lanes != 0 || limits::copy_checked_by_size);

[[nodiscard]] status check_named_copy(platform& system, text_view name, const text_digest& written,
                                      byte_span buffer) {
    if constexpr (limits::copy_checked_by_size) {
        uint64_t size = 0;
        BRIMZEL_TRY(system.measure_file(name, size));
        return ok_if(size == written.size());
    }
    file_handle copy;
    BRIMZEL_TRY(system.open_for_reading(name, copy));
    status checked = check_copy(system, copy, written, buffer);
    status closed = system.close(copy);
    return checked == status::ok ? closed : checked;
}

// Whether the file `name` can still be opened. Asked only after a failed
// delete, where "no" keeps the only whole copy safe.
[[nodiscard]] bool is_present(platform& system, text_view name) {
    file_handle file;
    if (system.open_for_reading(name, file) != status::ok) return false;
    (void)system.close(file);
    return true;
}

// Where the backend makes the copy before the named file is deleted, it is
// checked then, so that a copy that cannot be made, named or trusted fails
// the run with nothing changed, and from the delete on only the naming is
// left. An unnamed copy that is closed is gone.
[[nodiscard]] status prepare_checked_copy(platform& system, const copy_command& command,
                                          const text_digest& written, replacing_storage& storage,
                                          file_handle& copy) {
    text_digest holds;
    BRIMZEL_TRY(system.prepare_copy(command, storage.deleted, copy, holds));
    if (copy.is_none() || holds == written) return status::ok;
    (void)system.close(copy);
    copy = no_file;
    return status::failed;
}

// The copy is made (where the backend makes it before the delete) from the
// temporary file while it is still open, and the file is closed before
// anything else looks at it: a command interpreter that copies it by name
// (DOS) sees every byte only once it is closed. Until the copy is checked
// and on stable storage, the temporary file holds the only whole copy of
// the text, so it is deleted last, and it is read-only from before the
// named file is deleted: a run cut short in between leaves it so, and
// every later run, waiting or new, refuses to open it for writing and
// changes nothing until the user has put the text back. Some copies take
// the source's read-only state with them, which keeps a copy cut short from
// being deleted by the next run as the named file; once it is committed it
// loses that state, which the named file did not have (its delete would
// have been refused).
[[nodiscard]] status put_copy_in_place(platform& system, const copy_command& command,
                                       output_file& temporary, replacing_storage& storage) {
    const text_digest& written = temporary.written();
    file_handle copy;
    status ready = prepare_checked_copy(system, command, written, storage, copy);
    status closed = temporary.close(system, durability::as_written);
    if (ready == status::ok) ready = closed;
    if (ready == status::ok) ready = system.set_read_only(command.source, true);
    const bool marked = ready == status::ok;
    if (marked) ready = system.delete_file(command.destination, storage.deleted);
    if (ready != status::ok) {
        if (!copy.is_none()) (void)system.close(copy);
        // A failure before the delete, or a delete refused with the file
        // still there, has lost nothing, and the next run may write
        // "temp.tf_" again. But a delete can fail part way, once the file
        // is gone (DOS removes the entry, then meets a diskette that became
        // write-protected): then "temp.tf_" holds the only whole copy and
        // stays read-only.
        if (!marked || is_present(system, command.destination)) {
            (void)system.set_read_only(command.source, false);
        }
        return status::failed;
    }
    status copied = system.run_copy_command(command, storage.deleted, copy);
    if (!copy.is_none()) {
        closed = system.close(copy);
        if (copied == status::ok) copied = closed;
    } else if (copied == status::ok) {
        copied = check_named_copy(system, command.destination, written, storage.check);
        if (copied == status::ok) copied = system.commit_file(command.destination);
    }
    BRIMZEL_TRY(copied);
    // Replaced, checked and committed: the run has done its job, and nothing
    // after this can undo it, so nothing after this fails it. A "temp.tf_"
    // that cannot be made writable or deleted is left holding the same text
    // as the file, which the next run refuses or writes over.
    (void)system.set_read_only(command.destination, false);
    // The named file's record has served its copy.
    if (system.set_read_only(command.source, false) == status::ok) {
        (void)system.delete_file(command.source, storage.deleted);
    }
    return status::ok;
}

[[nodiscard]] status run_stages(platform& system, run_state& run) {
    text_view tail;
    BRIMZEL_TRY(system.read_command_tail(tail));
    if (answer_help_request(system, tail)) return status::ok;
    lead_byte_table lead_bytes;
    system.read_lead_bytes(lead_bytes);
    run_fields fields =
        split_command_tail(tail, {run.tail_storage, sizeof run.tail_storage}, lead_bytes);
    // Taken before the named file is opened: a run waiting for another on
    // the same file must read what that one put back, not the text it
    // deleted.
    BRIMZEL_TRY(system.claim_temporary_file(fields.file_name));
    run.claimed = true;
    BRIMZEL_TRY(patch_file(system, run.files, fields, run.pass));
    run.replacing.check = run.files.input.spare_buffer();
    return replace_named_file(system, fields.file_name, run.files.temporary, run.replacing);
}

// A failure while closing is not trapped again: the exit status says it all.
void close_open_files(platform& system, pass_files& files) {
    if (files.input.is_open()) (void)files.input.close(system);
    if (files.temporary.is_open()) (void)files.temporary.close(system, durability::as_written);
}

}  // namespace

status replace_named_file(platform& system, text_view file_name, output_file& temporary,
                          replacing_storage& storage) {
    copy_command command;
    BRIMZEL_TRY(build_copy_command(temporary_file_name, file_name, storage.command, command));
    command.source_file = temporary.handle();
    BRIMZEL_TRY(system.find_command_interpreter());
    system.hold_interrupts();
    status replaced = put_copy_in_place(system, command, temporary, storage);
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
