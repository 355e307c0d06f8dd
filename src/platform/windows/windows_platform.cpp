#include "windows_platform.h"

#include <windows.h>

#include "code_page.h"
#include "command_line.h"
#include "copy_back.h"
#include "file_attributes.h"
#include "file_security.h"
#include "windows_io.h"

namespace brimzel::windows {
namespace {

[[nodiscard]] bool same_file(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION first;
    BY_HANDLE_FILE_INFORMATION second;
    if (!GetFileInformationByHandle(a, &first) || !GetFileInformationByHandle(b, &second)) {
        return true;  // unknown is treated as the same: nothing is emptied
    }
    return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

// Whether `name` is, now, the file the run holds `file` of.
[[nodiscard]] bool is_open_as(HANDLE file, const wchar_t* name) {
    file_identity held;
    file_identity named;
    return identify(file, held) == status::ok && identify_name(name, named) == status::ok &&
           held.is_same_file(named);
}

BOOL WINAPI swallow_interrupt(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

}  // namespace

// Split into arguments as every Windows program splits its command line,
// then joined as on POSIX; a tail that the code page cannot hold, or that
// comes to more bytes than a text string holds, is refused whole.
status windows_platform::read_command_tail(text_view& tail) {
    const wchar_t* command_line = GetCommandLineW();
    size_t wide_tail_size = 0;
    BRIMZEL_TRY(join_arguments_of(command_line, wide_size(command_line), wide_tail_, path_capacity,
                                  wide_tail_size));
    size_t size = 0;
    BRIMZEL_TRY(to_code_page(wide_tail_, wide_tail_size, tail_, sizeof tail_, size));
    tail = {tail_, size};
    return status::ok;
}

// Those of the ANSI code page, which the tail was converted to.
void windows_platform::read_lead_bytes(lead_byte_table& lead_bytes) {
    lead_bytes = code_page_lead_bytes();
}

status windows_platform::widen(text_view name, wchar_t* out) {
    return windows::widen(name, out, path_capacity);
}

status windows_platform::measure_full_path(text_view name, size_t& length) {
    BRIMZEL_TRY(widen(name, name_));
    DWORD size = GetFullPathNameW(name_, path_capacity, paths_.file, nullptr);
    if (size == 0 || size >= path_capacity) return status::failed;
    return code_page_size(paths_.file, size, length);
}

// Only a file on a disk: a device such as NUL or CON opens like one but is
// refused, as is a pipe.
status windows_platform::open_for_reading(text_view name, file_handle& file) {
    BRIMZEL_TRY(widen(name, name_));
    entry found;
    BRIMZEL_TRY(find_entry(name_, paths_.file, found));
    if (!found.found || (found.attributes & not_a_plain_file) != 0) return status::failed;
    HANDLE opened = CreateFileW(name_, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return status::failed;
    if (check_opened(opened, name_, found.long_name, paths_) != status::ok) {
        CloseHandle(opened);
        return status::failed;
    }
    file = file_of(opened);
    return status::ok;
}

// The turns of the current folder, which holds "temp.tf_", and of the named
// file's folder ("DIR\." or "C:.": the current folder of that drive, not
// the drive), and the run's own handle of "temp.tf_".
status windows_platform::claim_temporary_file(text_view name) {
    const wchar_t* named_folder = nullptr;
    if (widen(name, second_name_) == status::ok &&
        folder_of(second_name_, paths_.folder) == status::ok) {
        named_folder = paths_.folder;
    }
    return take_run_claim(named_folder, claim_);
}

void windows_platform::release_temporary_file() {
    if (copy_ != INVALID_HANDLE_VALUE) CloseHandle(copy_);
    copy_ = INVALID_HANDLE_VALUE;
    drop_run_claim(claim_);
}

status windows_platform::set_read_only(text_view name, bool read_only) {
    BRIMZEL_TRY(widen(name, name_));
    return mark_read_only(name_, read_only);
}

// Emptied only once it is known to be a disk file other than `other`, of
// the user's own, with no other name (a second link's file would take the
// text), and open to no one else. An old one that DOS would not find as a
// normal file (read-only, hidden or system) is refused as it is: not every
// Windows (Wine run as root) refuses the write to a read-only one, and the
// others would hand the copy their attributes. The run keeps its own handle
// of the file, the claim's or one opened here, for the copy and the delete:
// the caller is handed another handle of it.
status windows_platform::open_for_writing(text_view name, file_handle other, file_handle& file) {
    BRIMZEL_TRY(widen(name, name_));
    entry found;
    BRIMZEL_TRY(find_entry(name_, paths_.file, found));
    if (found.found && (found.attributes & not_a_normal_file) != 0) return status::failed;
    const wchar_t* expected_name = found.found ? found.long_name : name_ + directory_part(name_);
    bool opened_here = claim_.temporary == INVALID_HANDLE_VALUE;
    bool made = claim_.made_temporary;
    if (opened_here) {
        claim_.temporary =
            CreateFileW(name_, temporary_access, FILE_SHARE_READ, user_only(), OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (claim_.temporary == INVALID_HANDLE_VALUE) return status::failed;
        made = GetLastError() != ERROR_ALREADY_EXISTS;
    }
    HANDLE own = claim_.temporary;
    HANDLE duplicate = INVALID_HANDLE_VALUE;
    file_identity held;
    bool usable = identify(own, held) == status::ok && held.links == 1 && is_open_as(own, name_) &&
                  check_opened(own, name_, expected_name, paths_) == status::ok &&
                  (other.is_none() || !same_file(own, handle_of(other))) &&
                  make_users_own(own, made) == status::ok &&
                  SetFilePointer(own, 0, nullptr, FILE_BEGIN) == 0 && SetEndOfFile(own) != 0 &&
                  DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &duplicate, 0,
                                  FALSE, DUPLICATE_SAME_ACCESS) != 0;
    if (!usable) {
        if (opened_here) {
            CloseHandle(own);
            claim_.temporary = INVALID_HANDLE_VALUE;
        }
        return status::failed;
    }
    claim_.made_temporary = false;
    file = file_of(duplicate);
    return status::ok;
}

status windows_platform::read(file_handle file, byte_span into, size_t& count) {
    return read_some(handle_of(file), into, count);
}

status windows_platform::write(file_handle file, text_view bytes) {
    return write_all(handle_of(file), bytes);
}

status windows_platform::commit(file_handle file) {
    return ok_if(FlushFileBuffers(handle_of(file)) != 0);
}

// Windows keeps directory entries in its file system's journal: the file's
// own flush is all there is to ask. The copy is flushed through the handle
// that wrote it, so that a program that has opened it since, sharing reads
// only, cannot refuse the flush.
status windows_platform::commit_file(text_view name) {
    BRIMZEL_TRY(widen(name, name_));
    if (copy_ != INVALID_HANDLE_VALUE && is_open_as(copy_, name_)) {
        bool flushed = FlushFileBuffers(copy_) != 0;
        bool closed = CloseHandle(copy_) != 0;
        copy_ = INVALID_HANDLE_VALUE;
        return ok_if(flushed && closed);
    }
    return flush_named_file(name_);
}

status windows_platform::close(file_handle file) {
    return ok_if(CloseHandle(handle_of(file)) != 0);
}

status windows_platform::measure_file(text_view name, uint64_t& size) {
    BRIMZEL_TRY(widen(name, name_));
    return entry_size(name_, size);
}

// Found as DOS finds normal files only: a hidden, system or read-only one
// is refused. The delete goes through a handle that shares nothing, so a
// file that another program holds open is refused as well, rather than
// deleted when that program lets go of it, after the copy has failed for
// want of the name.
status windows_platform::delete_file(text_view name, deleted_file& deleted) {
    BRIMZEL_TRY(widen(name, name_));
    entry found;
    BRIMZEL_TRY(find_entry(name_, paths_.file, found));
    if (!found.found || (found.attributes & not_a_normal_file) != 0) return status::failed;
    // The run's own "temp.tf_" goes through the run's own handle, which
    // refuses every other program's open for writing or deleting, and its
    // entry goes when the run lets go of it.
    bool own = claim_.temporary != INVALID_HANDLE_VALUE && is_open_as(claim_.temporary, name_);
    HANDLE opened = own ? claim_.temporary
                        : CreateFileW(name_, DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return status::failed;
    bool deletable = check_opened(opened, name_, found.long_name, paths_) == status::ok &&
                     record_and_delete(opened, found, deleted);
    bool closed = own || CloseHandle(opened) != 0;
    return ok_if(deletable && closed);
}

status windows_platform::find_command_interpreter() { return status::ok; }

// Windows copies the file itself, once the named file is deleted.
status windows_platform::prepare_copy(const copy_command&, deleted_file&, file_handle& copy,
                                      text_digest&) {
    copy = no_file;
    return status::ok;
}

// No interpreter sees the names: cmd.exe would expand %VAR% inside one, and
// % is a valid character in a DOS name. The copy is read through the run's
// own handle of the temporary file, the one the pass wrote through, which no
// other program could have written to since (it shares reads only), never
// by its name; it comes back under the name's folder part and the spelling
// the deleted entry had, with that file's attributes rather than the
// temporary file's, and its handle stays open for commit_file.
status windows_platform::run_copy_command(const copy_command& command, const deleted_file& deleted,
                                          file_handle) {
    HANDLE source = claim_.temporary;
    if (source == INVALID_HANDLE_VALUE) return status::failed;
    BRIMZEL_TRY(widen(command.destination, second_name_));
    DWORD attributes = 0;
    BRIMZEL_TRY(name_the_copy(deleted, second_name_, attributes));
    LARGE_INTEGER start = {};
    if (!SetFilePointerEx(source, start, nullptr, FILE_BEGIN)) return status::failed;
    BRIMZEL_TRY(create_copy(second_name_, attributes, deleted, copy_));
    return copy_through(source, copy_, {copy_buffer_, sizeof copy_buffer_});
}

void windows_platform::write_console(text_view bytes) {
    HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    if (console != INVALID_HANDLE_VALUE && console != nullptr) {
        (void)WriteFile(console, bytes.data, static_cast<DWORD>(bytes.size), &written, nullptr);
    }
}

// A handler that takes Ctrl-C and Ctrl-Break and does nothing with them,
// for the replacing stage: ignoring the key (a null handler) covers Ctrl-C
// only, and Ctrl-Break would still end the run between the delete and the
// copy. A closing console or a logoff still ends it, as the system insists.
void windows_platform::hold_interrupts() { (void)SetConsoleCtrlHandler(swallow_interrupt, TRUE); }
void windows_platform::release_interrupts() {
    (void)SetConsoleCtrlHandler(swallow_interrupt, FALSE);
}

}  // namespace brimzel::windows
