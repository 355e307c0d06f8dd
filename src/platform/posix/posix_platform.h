// The platform's services on POSIX, with the view of names that DOS has.
// Where this backend meets the interface in its own way:
//   - names: each component is the entry of that exact spelling, else the
//     one entry equal to it when letters are compared without case, and
//     that spelling is kept for the whole run (name_resolution.h);
//   - the claim: a lock on each directory (a record lock on "temp.tf_"
//     where only files open for writing lock or the current directory
//     cannot be read, none where nothing locks), which the kernel drops
//     with the process (run_claim.h);
//   - writes are handed to a thread that writes them behind the pass
//     (write_behind.h): a failure shows at a later write, commit or close;
//   - the copy is made by the backend: before the delete as an unnamed file
//     (O_TMPFILE) where the directory allows one and the process can name
//     it later, else after it from a descriptor of "temp.tf_" that
//     prepare_copy keeps in the deleted file's record; it gets the deleted
//     file's permissions, owner, group and extended attributes;
//   - links: open_for_reading follows a symbolic link to a regular file;
//     every other operation on a name refuses one;
//   - refused beyond the others, by delete_file: a directory that cannot be
//     opened to put the copy's entry on stable storage, and attributes too
//     large to keep;
//   - the interrupt key ends the process; while held it is ignored, and a
//     hang-up, a termination or a quit is blocked and acted on once
//     released.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include "../platform.h"
#include "path_text.h"
#include "run_claim.h"
#include "write_behind.h"

namespace brimzel::posix {

class posix_platform final : public platform {
public:
    // The names a run gives, `file_name` and "temp.tf_", each of which keeps
    // its spelling for the whole run; a third name is refused.
    static constexpr size_t names_of_a_run = 2;

    posix_platform(int argument_count, const char* const* arguments);

    status read_command_tail(text_view& tail) override;
    status measure_full_path(text_view name, size_t& length) override;
    status open_for_reading(text_view name, file_handle& file) override;
    status claim_temporary_file(text_view name) override;
    void release_temporary_file() override;
    status set_read_only(text_view name, bool read_only) override;
    status open_for_writing(text_view name, file_handle other, file_handle& file) override;
    status read(file_handle file, byte_span into, size_t& count) override;
    status write(file_handle file, text_view bytes) override;
    status commit(file_handle file) override;
    status commit_file(text_view name) override;
    status close(file_handle file) override;
    status prepare_copy(const copy_command& command, deleted_file& deleted, file_handle& copy,
                        text_digest& holds) override;
    status delete_file(text_view name, deleted_file& deleted) override;
    status measure_file(text_view name, uint64_t& size) override;
    status find_command_interpreter() override;
    status run_copy_command(const copy_command& command, const deleted_file& deleted,
                            file_handle copy) override;
    void write_console(text_view bytes) override;
    void hold_interrupts() override;
    void release_interrupts() override;

private:
    struct resolved_name {
        uint8_t name[path_capacity];
        size_t name_size = 0;
        char path[path_capacity];
        bool used = false;
    };
    [[nodiscard]] status resolve(text_view name, const char*& path);

    int argument_count_;
    const char* const* arguments_;
    uint8_t tail_[max_text_size];
    resolved_name resolved_[names_of_a_run];
    size_t used_slots_ = 0;
    run_claim claim_;
    struct sigaction interrupt_setting_ = {};
    bool interrupts_held_ = false;
    sigset_t signal_mask_ = {};
    bool ends_held_ = false;
    uint8_t copy_buffer_[64 * 1024];
    path_counter path_counter_;
    write_behind writes_;
};

}  // namespace brimzel::posix
