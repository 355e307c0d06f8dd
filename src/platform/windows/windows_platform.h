// The platform's services through Win32. Where this backend meets the
// interface in its own way:
//   - names: every name reaches Win32 in UTF-16, converted back from the
//     ANSI code page that the command line was converted to without any
//     stand-in character; the lead bytes are that code page's. Before a
//     file is opened, written or deleted, every folder on the way and the
//     last part's folder are listed, and a part that two entries answer to
//     (by their long or short names, which a case-sensitive folder or Wine
//     allows) is refused. A handle is kept only when its final path is the
//     entry found: a link or junction is never followed, and neither is a
//     Unix symbolic link under Wine;
//   - the claim: a named mutex for each folder, shared by every session,
//     and a lock on the current folder's "temp.tf_", held open sharing
//     reads only, which reaches other machines on a share (run_claim.h);
//   - writes go straight to Win32: a failure shows at the write, or at the
//     commit for what the system's cache could not put on the disk;
//   - the copy is made by the backend, after the delete, through the run's
//     own handle of "temp.tf_", under the spelling the deleted entry had;
//     prepare_copy makes none;
//   - refused beyond the others: a file another program holds open, by
//     delete_file, which shares nothing; a "temp.tf_" that cannot be made
//     the user's own;
//   - the interrupt key: Ctrl-C and Ctrl-Break end the process, but while
//     held are taken and dropped; a closing console or a logoff still ends
//     it, as the system insists.
#pragma once

#include "../../backend_limits.h"
#include "../platform.h"
#include "name_resolution.h"
#include "run_claim.h"

namespace brimzel::windows {

class windows_platform final : public platform {
public:
    status read_command_tail(text_view& tail) override;
    void read_lead_bytes(lead_byte_table& lead_bytes) override;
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
    [[nodiscard]] static status widen(text_view name, wchar_t* out);

    // The run's turns and its own handle of "temp.tf_".
    run_claim claim_;
    // The copy being put back, open from its creation until it is flushed.
    HANDLE copy_ = INVALID_HANDLE_VALUE;
    // The names of the operation in progress, and the paths it asks about.
    wchar_t name_[path_capacity] = {};
    wchar_t second_name_[path_capacity] = {};
    opened_paths paths_ = {};
    wchar_t wide_tail_[path_capacity] = {};
    uint8_t tail_[limits::command_tail_capacity] = {};
    uint8_t copy_buffer_[limits::file_block_size] = {};
};

}  // namespace brimzel::windows
