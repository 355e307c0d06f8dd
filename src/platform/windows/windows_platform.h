// The platform's services through Win32. Names are the file system's own
// business here: it compares them without case, as DOS does.
#pragma once

#include "../platform.h"

namespace brimzel::windows {

inline constexpr size_t path_capacity = 32768;

class windows_platform final : public platform {
public:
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
    status delete_file(text_view name, deleted_file& deleted) override;
    status measure_file(text_view name, uint64_t& size) override;
    status find_command_interpreter() override;
    status run_copy_command(const copy_command& command, const deleted_file& deleted) override;
    void write_console(text_view bytes) override;
    void hold_interrupts() override;
    void release_interrupts() override;

private:
    // The mutexes that hold the current directory's temporary file and the
    // named file's directory, or none.
    void* claim_ = nullptr;
    void* second_claim_ = nullptr;
};

}  // namespace brimzel::windows
