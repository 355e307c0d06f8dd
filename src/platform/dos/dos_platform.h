// The platform's services through MS-DOS's INT 21h and its command
// interpreter.
#pragma once

#include "../../backend_limits.h"
#include "../platform.h"
#include "far_buffer.h"
#include "run_claim.h"

namespace brimzel::dos {

// DOS paths, their terminator included, fit in 128 bytes.
inline constexpr size_t path_capacity = 128;

class dos_platform final : public platform {
public:
    constexpr dos_platform() = default;

    // Reads what the run needs from the program segment prefix; called once,
    // before the run.
    void start(uint8_t user_break_setting);
    // The last call before the exit: see the definition.
    void settle_interrupt_key();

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
    // The buffers are filled before they are read (the object itself lies
    // in the zeroed BSS), so building it stores only the fields below.
    struct path {
        char bytes[path_capacity];
    };

    // What a find (INT 21h 4Eh) writes into the transfer area it is given.
    struct found_file {
        uint8_t bytes[128];
        [[nodiscard]] uint8_t attributes() const;
        [[nodiscard]] uint32_t size() const;
    };

    [[nodiscard]] static status find_file(text_view name, uint8_t attributes, found_file& found);
    [[nodiscard]] status resolve_full_path(text_view name, char (&full)[path_capacity]) const;
    // A child's command tail: its length byte, 126 bytes and a CR.
    using child_tail = uint8_t[128];
    [[nodiscard]] status build_child_tail(const copy_command& command, child_tail& tail) const;
    void choose_command_interpreter(uint16_t environment_segment);
    [[nodiscard, gnu::noinline]] bool interrupted();
    [[nodiscard]] bool interpreter_fits(const found_file& found);
    void take_far_memory();
    [[gnu::noinline]] void release_far_memory();
    [[nodiscard]] status lock_directory_of(text_view name, size_t index);
    [[nodiscard]] status wait_for_lock(size_t index);

    // The file the last size check found without the read-only bit, for
    // the attribute change after it. First, where its offset is short.
    text_view checked_writable_;
    uint8_t tail_[limits::command_tail_capacity];
    size_t tail_size_ = 0;
    uint8_t user_break_setting_ = 0;
    bool interrupts_held_ = false;
    // The size of the environment block, which the interpreter gets a copy of.
    uint16_t environment_paragraphs_ = 0;
    bool version_supported_ = false;
    // DOS 3 and later: function 60h, and with it the answer "fail".
    bool has_full_path_call_ = false;
    // The file open for reading, by its full path, for the same-file check.
    file_handle reading_file_;
    path reading_path_;
    path interpreter_;
    // The block past the program's own that holds the two file buffers, or
    // 0 when DOS had none to give: then files go through the core's buffers.
    uint16_t far_segment_ = 0;
    far_buffer reader_;
    far_buffer writer_;
    // The lock files of the directories the run holds (run_claim.h): the
    // current directory's and the named file's, in the order of their
    // paths, so that two runs never each wait for the other.
    struct lock_file {
        uint32_t handle = no_lock;
        path name;
    };
    lock_file locks_[2];
};

}  // namespace brimzel::dos
