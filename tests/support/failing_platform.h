// Wraps a platform and fails its Nth fallible operation, counting from 1 (0:
// none), so that a test can try a failure at every point a run reaches; and
// calls `before` with each operation's name, for what a test must do at
// such a moment.
#pragma once

#include <functional>
#include <string>

#include "platform/platform.h"

namespace brimzel::testing {

class failing_platform final : public platform {
public:
    failing_platform(platform& inner, size_t failing_operation)
        : inner_(inner), failing_operation_(failing_operation) {}

    [[nodiscard]] size_t operations() const { return operations_; }
    [[nodiscard]] bool failed_one() const {
        return failing_operation_ != 0 && operations_ >= failing_operation_;
    }
    std::string console;
    // The name of the operation that was failed, once it has been.
    std::string failed_operation;
    std::function<void(const std::string& operation)> before = [](const std::string&) {};

    status read_command_tail(text_view& tail) override {
        return attempt("read_command_tail", [&] { return inner_.read_command_tail(tail); });
    }
    void read_lead_bytes(lead_byte_table& lead_bytes) override {
        inner_.read_lead_bytes(lead_bytes);
    }
    status measure_full_path(text_view name, size_t& length) override {
        return attempt("measure_full_path",
                       [&] { return inner_.measure_full_path(name, length); });
    }
    status open_for_reading(text_view name, file_handle& file) override {
        return attempt("open_for_reading", [&] { return inner_.open_for_reading(name, file); });
    }
    status claim_temporary_file(text_view name) override {
        return attempt("claim_temporary_file", [&] { return inner_.claim_temporary_file(name); });
    }
    status set_read_only(text_view name, bool read_only) override {
        return attempt("set_read_only", [&] { return inner_.set_read_only(name, read_only); });
    }
    void release_temporary_file() override { inner_.release_temporary_file(); }
    status open_for_writing(text_view name, file_handle other, file_handle& file) override {
        return attempt("open_for_writing",
                       [&] { return inner_.open_for_writing(name, other, file); });
    }
    status read(file_handle file, byte_span into, size_t& count) override {
        return attempt("read", [&] { return inner_.read(file, into, count); });
    }
    status write(file_handle file, text_view bytes) override {
        return attempt("write", [&] { return inner_.write(file, bytes); });
    }
    status commit(file_handle file) override {
        return attempt("commit", [&] { return inner_.commit(file); });
    }
    status commit_file(text_view name) override {
        return attempt("commit_file", [&] { return inner_.commit_file(name); });
    }
    status close(file_handle file) override {
        // The real close always happens: a failed close leaves no handle open.
        before("close");
        status closed = inner_.close(file);
        return is_failing("close") ? status::failed : closed;
    }
    status measure_file(text_view name, uint64_t& size) override {
        return attempt("measure_file", [&] { return inner_.measure_file(name, size); });
    }
    status delete_file(text_view name, deleted_file& deleted) override {
        return attempt("delete_file", [&] { return inner_.delete_file(name, deleted); });
    }
    status prepare_copy(const copy_command& command, deleted_file& deleted, file_handle& copy,
                        text_digest& holds) override {
        return attempt("prepare_copy",
                       [&] { return inner_.prepare_copy(command, deleted, copy, holds); });
    }
    status find_command_interpreter() override {
        return attempt("find_command_interpreter",
                       [&] { return inner_.find_command_interpreter(); });
    }
    status run_copy_command(const copy_command& command, const deleted_file& deleted,
                            file_handle copy) override {
        return attempt("run_copy_command",
                       [&] { return inner_.run_copy_command(command, deleted, copy); });
    }
    // Kept, not shown: the test reads what the user would have seen.
    void write_console(text_view bytes) override {
        console.append(reinterpret_cast<const char*>(bytes.data), bytes.size);
    }
    void hold_interrupts() override { inner_.hold_interrupts(); }
    void release_interrupts() override { inner_.release_interrupts(); }

private:
    [[nodiscard]] bool is_failing(const std::string& name) {
        if (++operations_ != failing_operation_) return false;
        failed_operation = name;
        return true;
    }

    // The failing operation is not carried out at all: nothing it would have
    // done may happen.
    template <typename Operation>
    status attempt(const std::string& name, Operation operation) {
        before(name);
        if (is_failing(name)) return status::failed;
        return operation();
    }

    platform& inner_;
    size_t failing_operation_;
    size_t operations_ = 0;
};

}  // namespace brimzel::testing
