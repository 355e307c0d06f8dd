// An in-memory platform for the logic's unit tests: files are strings, and
// each operation does what the program relies on and no more.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace brimzel::testing {

// The view borrows the string's bytes, so it holds only while the string lives and is not changed.
inline text_view view_of(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}
inline std::string string_of(text_view text) {
    return {reinterpret_cast<const char*>(text.data), text.size};
}

class memory_platform : public platform {
public:
    struct file {
        std::string bytes;
        bool read_only = false;
        uint32_t permissions = 0644;  // what a delete records and its copy gets back
    };

    std::map<std::string, file> files;
    std::string tail;
    lead_byte_table lead_bytes;  // none: a code page of one byte a character
    std::string console;
    std::vector<std::string>
        events;  // claims, commits, closes, deletes, copies, interrupt changes
    // Whether each copy was handed the very record its delete filled.
    std::vector<bool> records_handed_on;
    // Each copy's redirection, as a backend that drops it would see it.
    std::vector<std::string> redirections;
    size_t current_directory_size = 3;  // "C:\"
    size_t read_size = 512;
    size_t disk_room = static_cast<size_t>(-1);
    // Where a write that finds the disk full shows its failure: at once,
    // with nothing written, or as a backend that holds what it takes shows
    // it (one that writes behind the caller, or from a buffer of its own):
    // the write takes the bytes and keeps what fits, every later byte of the
    // file is lost too, and the failure shows at the first of the file's
    // later writes, commit or close that the setting allows, once.
    enum class write_failure : uint8_t { at_once, at_next_write, at_commit, at_close };
    write_failure write_failure_shows = write_failure::at_once;
    // The operation that reported the full disk: "write", "commit" or "close".
    std::string full_disk_shown_by;
    size_t bytes_lost_by_copy = 0;
    bool interpreter_missing = false;
    bool claim_refused = false;
    // The next delete removes the file and then reports a failure, as DOS
    // does when the diskette becomes write-protected part way through.
    bool delete_fails_part_way = false;
    // Whether copies are made before the delete, as the POSIX backend makes
    // them, or by the copy command after it, as on DOS.
    bool prepares_copies = false;
    bool prepare_refused = false;
    // What every copy holds instead of its source's bytes, when not empty:
    // another text of the same length, as a "temp.tf_" that another run or
    // user put in the run's place would give.
    std::string copies_hold_instead;

    status read_command_tail(text_view& result) override {
        result = view_of(tail);
        return status::ok;
    }
    void read_lead_bytes(lead_byte_table& result) override { result = lead_bytes; }
    status measure_full_path(text_view name, size_t& length) override {
        length = current_directory_size + name.size;
        return status::ok;
    }
    status open_for_reading(text_view name, file_handle& handle) override {
        if (files.count(string_of(name)) == 0) return status::failed;
        return open_handle(string_of(name), handle);
    }
    status claim_temporary_file(text_view name) override {
        if (claim_refused) return status::failed;
        events.push_back("claim temp.tf_ and " + string_of(name));
        return status::ok;
    }
    status set_read_only(text_view name, bool read_only) override {
        auto found = files.find(string_of(name));
        if (found == files.end()) return status::failed;
        if (found->second.read_only != read_only) {
            events.push_back((read_only ? "read-only " : "writable ") + string_of(name));
        }
        found->second.read_only = read_only;
        return status::ok;
    }
    void release_temporary_file() override { events.push_back("release temp.tf_"); }
    status open_for_writing(text_view name, file_handle other, file_handle& handle) override {
        std::string key = string_of(name);
        if (!other.is_none() && name_of(other) == key) {
            return status::failed;
        }
        auto found = files.find(key);
        if (found != files.end() && found->second.read_only) return status::failed;
        files[key].bytes.clear();
        return open_handle(key, handle);
    }
    status read(file_handle handle, byte_span into, size_t& count) override {
        size_t& position = positions_[index_of(handle)];
        const std::string& bytes = files[name_of(handle)].bytes;
        count = std::min({into.size, read_size, bytes.size() - position});
        bytes.copy(reinterpret_cast<char*>(into.data), count, position);
        position += count;
        return status::ok;
    }
    status write(file_handle handle, text_view bytes) override {
        if (lost_[index_of(handle)]) {
            return write_failure_shows == write_failure::at_next_write
                       ? show_full_disk(handle, "write")
                       : status::ok;
        }
        if (bytes.size > disk_room) {
            if (write_failure_shows == write_failure::at_once)
                return show_full_disk(handle, "write");
            files[name_of(handle)].bytes += string_of(bytes.substr(0, disk_room));
            disk_room = 0;
            lost_[index_of(handle)] = true;
            return status::ok;
        }
        disk_room -= bytes.size;
        files[name_of(handle)].bytes += string_of(bytes);
        return status::ok;
    }
    status commit(file_handle handle) override {
        events.push_back("commit " + name_of(handle));
        if (lost_[index_of(handle)] && write_failure_shows != write_failure::at_close) {
            return show_full_disk(handle, "commit");
        }
        return status::ok;
    }
    status commit_file(text_view name) override {
        if (files.count(string_of(name)) == 0) return status::failed;
        events.push_back("commit " + string_of(name));
        return status::ok;
    }
    status close(file_handle handle) override {
        events.push_back("close " + name_of(handle));
        if (lost_[index_of(handle)]) return show_full_disk(handle, "close");
        return status::ok;
    }
    status measure_file(text_view name, uint64_t& size) override {
        auto found = files.find(string_of(name));
        if (found == files.end()) return status::failed;
        size = found->second.bytes.size();
        return status::ok;
    }

    status delete_file(text_view name, deleted_file& deleted) override {
        auto found = files.find(string_of(name));
        if (found == files.end() || found->second.read_only) return status::failed;
        if (delete_fails_part_way) {
            delete_fails_part_way = false;
            files.erase(found);
            return status::failed;
        }
        deleted = {};
        last_record_ = &deleted;
        deleted_permissions_ = found->second.permissions;
        files.erase(found);
        events.push_back("delete " + string_of(name));
        return status::ok;
    }
    status find_command_interpreter() override { return ok_if(!interpreter_missing); }
    status prepare_copy(const copy_command& command, deleted_file&, file_handle& copy,
                        text_digest& holds) override {
        copy = no_file;
        if (prepare_refused) return status::failed;
        if (!prepares_copies) return status::ok;
        events.push_back("prepare " + string_of(command.destination));
        std::string key = prepared_name_of(command);
        files[key].bytes = copies_hold_instead.empty() ? files[name_of(command.source_file)].bytes
                                                       : copies_hold_instead;
        holds.add(view_of(files[key].bytes));
        return open_handle(key, copy);
    }
    status run_copy_command(const copy_command& command, const deleted_file& deleted,
                            file_handle copy) override {
        if (!copy.is_none()) {
            events.push_back("name " + string_of(command.destination));
            auto prepared = files.find(prepared_name_of(command));
            files[string_of(command.destination)].bytes = prepared->second.bytes;
            files.erase(prepared);
            return status::ok;
        }
        events.push_back(string_of(command.command_line));
        bool handed_on = &deleted == last_record_;
        records_handed_on.push_back(handed_on);
        const text_view line = command.command_line;
        const text_view redirection = command.redirection;
        bool ends_line = redirection.data + redirection.size == line.data + line.size;
        redirections.push_back(ends_line ? string_of(redirection) : "not at the command's end");
        auto source = files.find(string_of(command.source));
        if (source == files.end()) return status::ok;  // as COMMAND.COM: no result
        std::string copied =
            copies_hold_instead.empty() ? source->second.bytes : copies_hold_instead;
        copied.resize(copied.size() - std::min(copied.size(), bytes_lost_by_copy));
        file& destination = files[string_of(command.destination)];
        destination.bytes = copied;
        if (handed_on) destination.permissions = deleted_permissions_;
        // As a copy that takes its source's attributes with it.
        destination.read_only = source->second.read_only;
        return status::ok;
    }
    void write_console(text_view bytes) override { console += string_of(bytes); }
    void hold_interrupts() override { events.push_back("hold interrupts"); }
    void release_interrupts() override { events.push_back("release interrupts"); }

private:
    static std::string prepared_name_of(const copy_command& command) {
        return "(copy of " + string_of(command.destination) + ")";
    }
    status show_full_disk(file_handle handle, const std::string& operation) {
        lost_[index_of(handle)] = false;
        full_disk_shown_by = operation;
        return status::failed;
    }
    // Handle N + 1 is the Nth file opened: 0 is none, as on every platform.
    status open_handle(const std::string& name, file_handle& handle) {
        open_names_.push_back(name);
        positions_.push_back(0);
        lost_.push_back(false);
        handle.value = static_cast<int32_t>(open_names_.size());
        return status::ok;
    }
    [[nodiscard]] size_t index_of(file_handle handle) const {
        return static_cast<size_t>(handle.value) - 1;
    }
    [[nodiscard]] const std::string& name_of(file_handle handle) const {
        return open_names_.at(index_of(handle));
    }

    const deleted_file* last_record_ = nullptr;
    uint32_t deleted_permissions_ = 0;
    std::vector<std::string> open_names_;
    std::vector<size_t> positions_;
    // Whether bytes taken for the file were lost, and no call has said so.
    std::vector<bool> lost_;
};

}  // namespace brimzel::testing
