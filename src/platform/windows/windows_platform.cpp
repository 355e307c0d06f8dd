#include "windows_platform.h"

#include <windows.h>

#include "command_line.h"
#include "file_security.h"
#include "name_resolution.h"

namespace brimzel::windows {
namespace {

// Handles travel in the facade's 32-bit value: Windows keeps kernel handles
// within 32 bits so that 32- and 64-bit programs can share them. No open
// file's handle is null, so the facade's none is Windows's null.
[[nodiscard]] HANDLE handle_of(file_handle file) {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(file.value));
}
[[nodiscard]] file_handle file_of(HANDLE handle) {
    return {static_cast<int32_t>(reinterpret_cast<intptr_t>(handle))};
}

[[nodiscard]] size_t wide_size(const wchar_t* text) {
    size_t size = 0;
    while (text[size] != L'\0') ++size;
    return size;
}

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

[[nodiscard]] bool is_code_page_utf8() { return GetACP() == CP_UTF8; }

// Deletes the open file when its handle is closed. Its entry goes at once
// where the file system can (NTFS from Windows 10 1709 on), even while
// another program still has the file open for its attributes only (as a
// virus scanner or a search indexer may), so that the copy can take the
// name; elsewhere the entry stays until that program lets go.
[[nodiscard]] bool mark_deleted(HANDLE file) {
    // FileDispositionInfoEx and its flags, which the headers give only for
    // newer Windows than this program asks for.
    constexpr auto disposition_ex = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
    constexpr DWORD delete_at_once = 0x1 | 0x2;  // delete, POSIX semantics
    DWORD flags = delete_at_once;
    if (SetFileInformationByHandle(file, disposition_ex, &flags, sizeof flags)) return true;
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

// How long a copy waits for the deleted file's entry to go, when another
// program had the file open as it was deleted.
inline constexpr DWORD deletion_wait_milliseconds = 5000;
inline constexpr DWORD deletion_poll_milliseconds = 10;

// Whether the name that a copy could not be created under still holds the
// entry of the file deleted there (while being deleted it may also refuse
// every open) or has just been freed, rather than another file.
[[nodiscard]] bool is_still_being_deleted(const wchar_t* name, const deleted_file& deleted,
                                          DWORD create_error) {
    if (!deleted.recorded ||
        (create_error != ERROR_FILE_EXISTS && create_error != ERROR_ACCESS_DENIED)) {
        return false;
    }
    file_identity named;
    if (identify_name(name, named) != status::ok) {
        // Refused while it is being deleted, or gone since: either way the
        // next try may have the name.
        DWORD error = GetLastError();
        return error == ERROR_ACCESS_DENIED || error == ERROR_FILE_NOT_FOUND;
    }
    return named.volume == deleted.volume && named.index_high == deleted.index_high &&
           named.index_low == deleted.index_low;
}

// Whether `name` is, now, the file the run holds `file` of.
[[nodiscard]] bool is_open_as(HANDLE file, const wchar_t* name) {
    file_identity held;
    file_identity named;
    return identify(file, held) == status::ok && identify_name(name, named) == status::ok &&
           held.is_same_file(named);
}

// Exactly the characters of `text` in the ANSI code page, or a failure: no
// best fit (which makes a fullwidth or accented letter a plain one) and no
// default character (which makes any other one a '?'). UTF-8 holds every
// character but takes neither flag.
[[nodiscard]] status to_code_page(const wchar_t* text, size_t size, uint8_t* out, size_t capacity,
                                  size_t& written) {
    written = 0;
    if (size == 0) return status::ok;
    bool utf8 = is_code_page_utf8();
    BOOL used_default = FALSE;
    int converted =
        WideCharToMultiByte(GetACP(), utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS, text,
                            static_cast<int>(size), reinterpret_cast<char*>(out),
                            static_cast<int>(capacity), nullptr, utf8 ? nullptr : &used_default);
    if (converted <= 0 || used_default) return status::failed;
    written = static_cast<size_t>(converted);
    return status::ok;
}

// The ANSI code page's lead bytes, for the capitals and the separators.
void learn_lead_bytes() {
    UINT code_page = GetACP();
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        if (IsDBCSLeadByteEx(code_page, static_cast<BYTE>(byte))) {
            limits::lead_bytes[byte / 8] |= static_cast<unsigned char>(1U << (byte % 8));
        }
    }
}

[[nodiscard]] status flush_file(const wchar_t* name) {
    HANDLE file = CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return status::failed;
    bool flushed = FlushFileBuffers(file) != 0;
    return ok_if(CloseHandle(file) != 0 && flushed);
}

// What no file that DOS finds as a normal one carries; a reparse point is
// a link or a junction, which is never followed.
inline constexpr DWORD not_a_normal_file = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                           FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY |
                                           FILE_ATTRIBUTE_REPARSE_POINT;
inline constexpr DWORD not_a_plain_file = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;

// The attributes a copy can be given; the rest are the file system's.
inline constexpr DWORD copied_attributes =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_TEMPORARY;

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
    learn_lead_bytes();
    tail = {tail_, size};
    return status::ok;
}

// The bytes came from the command line's own conversion, so each comes back
// as the character typed.
status windows_platform::widen(text_view name, wchar_t* out) {
    if (name.empty() || find_byte(name, 0) < name.size) return status::failed;
    int converted = MultiByteToWideChar(GetACP(), MB_ERR_INVALID_CHARS,
                                        reinterpret_cast<const char*>(name.data),
                                        static_cast<int>(name.size), out, path_capacity - 1);
    if (converted <= 0) return status::failed;
    out[converted] = L'\0';
    return status::ok;
}

// A file on a disk, neither a directory nor a reparse point, and the very
// entry asked for: its final path is the final path of the name's folder
// with the entry's long name after it. Wine shows a Unix symbolic link as a
// plain file and opens what it points to, whose final path is the target's,
// even where the target has the same name in another folder.
status windows_platform::check_opened(void* handle, const wchar_t* name,
                                      const wchar_t* expected_name) {
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & not_a_plain_file) != 0) {
        return status::failed;
    }
    DWORD size = GetFinalPathNameByHandleW(handle, path_, path_capacity, FILE_NAME_NORMALIZED);
    if (size == 0 || size >= path_capacity) return status::failed;
    size_t file_directory = directory_part(path_);
    if (!same_name(path_ + file_directory, expected_name)) return status::failed;
    BRIMZEL_TRY(final_path_of_folder(name, folder_path_));
    // The folder's final path ends in a separator only at a drive's root.
    size_t folder_size = wide_size(folder_path_);
    if (folder_size > 0 && folder_path_[folder_size - 1] == L'\\') --folder_size;
    return ok_if(file_directory > 0 &&
                 CompareStringOrdinal(path_, static_cast<int>(file_directory - 1), folder_path_,
                                      static_cast<int>(folder_size), TRUE) == CSTR_EQUAL);
}

// The folder part of `name` with "." after it, so that a bare name is the
// current folder and "C:" is the current folder of that drive, not the
// drive itself.
status windows_platform::final_path_of_folder(const wchar_t* name, wchar_t* out) {
    size_t directory = directory_part(name);
    if (directory + 2 > path_capacity) return status::failed;
    for (size_t i = 0; i < directory; ++i) out[i] = name[i];
    out[directory] = L'.';
    out[directory + 1] = L'\0';
    HANDLE folder = CreateFileW(out, FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return status::failed;
    DWORD size = GetFinalPathNameByHandleW(folder, out, path_capacity, FILE_NAME_NORMALIZED);
    CloseHandle(folder);
    return ok_if(size != 0 && size < path_capacity);
}

status windows_platform::measure_full_path(text_view name, size_t& length) {
    BRIMZEL_TRY(widen(name, name_));
    DWORD size = GetFullPathNameW(name_, path_capacity, path_, nullptr);
    if (size == 0 || size >= path_capacity) return status::failed;
    int bytes = WideCharToMultiByte(GetACP(), 0, path_, static_cast<int>(size), nullptr, 0,
                                    nullptr, nullptr);
    if (bytes <= 0) return status::failed;
    length = static_cast<size_t>(bytes);
    return status::ok;
}

// Only a file on a disk: a device such as NUL or CON opens like one but is
// refused, as is a pipe.
status windows_platform::open_for_reading(text_view name, file_handle& file) {
    BRIMZEL_TRY(widen(name, name_));
    entry found;
    BRIMZEL_TRY(find_entry(name_, path_, found));
    if (!found.found || (found.attributes & not_a_plain_file) != 0) return status::failed;
    HANDLE opened = CreateFileW(name_, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return status::failed;
    if (check_opened(opened, name_, found.long_name) != status::ok) {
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
    if (widen(name, second_name_) == status::ok) {
        size_t directory = directory_part(second_name_);
        if (directory + 2 <= path_capacity) {
            for (size_t i = 0; i < directory; ++i) folder_path_[i] = second_name_[i];
            folder_path_[directory] = L'.';
            folder_path_[directory + 1] = L'\0';
            named_folder = folder_path_;
        }
    }
    return take_run_claim(named_folder, claim_);
}

void windows_platform::release_temporary_file() {
    if (copy_ != INVALID_HANDLE_VALUE) CloseHandle(copy_);
    copy_ = INVALID_HANDLE_VALUE;
    drop_run_claim(claim_);
}

// Only the read-only attribute changes; the others stay as they were.
status windows_platform::set_read_only(text_view name, bool read_only) {
    BRIMZEL_TRY(widen(name, name_));
    DWORD attributes = GetFileAttributesW(name_);
    if (attributes == INVALID_FILE_ATTRIBUTES) return status::failed;
    DWORD wanted = read_only ? attributes | FILE_ATTRIBUTE_READONLY
                             : attributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
    if (wanted == attributes) return status::ok;
    if (!SetFileAttributesW(name_, wanted)) return status::failed;
    // A file system that takes the change and keeps none of it (a network
    // share's server may) leaves the mark as it was.
    DWORD now = GetFileAttributesW(name_);
    return ok_if(now != INVALID_FILE_ATTRIBUTES &&
                 ((now & FILE_ATTRIBUTE_READONLY) != 0) == read_only);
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
    BRIMZEL_TRY(find_entry(name_, path_, found));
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
                  check_opened(own, name_, expected_name) == status::ok &&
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
    DWORD got = 0;
    DWORD wanted = into.size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(into.size);
    if (!ReadFile(handle_of(file), into.data, wanted, &got, nullptr)) return status::failed;
    count = got;
    return status::ok;
}

status windows_platform::write(file_handle file, text_view bytes) {
    while (!bytes.empty()) {
        DWORD wanted = bytes.size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size);
        DWORD written = 0;
        if (!WriteFile(handle_of(file), bytes.data, wanted, &written, nullptr) || written == 0) {
            return status::failed;
        }
        bytes = bytes.from(written);
    }
    return status::ok;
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
    return flush_file(name_);
}

status windows_platform::close(file_handle file) {
    return ok_if(CloseHandle(handle_of(file)) != 0);
}

// Found as DOS finds normal files only: a hidden, system or read-only one
// is refused. The delete goes through a handle that shares nothing, so a
// file that another program holds open is refused as well, rather than
// deleted when that program lets go of it, after the copy has failed for
// want of the name.
status windows_platform::measure_file(text_view name, uint64_t& size) {
    BRIMZEL_TRY(widen(name, name_));
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(name_, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & not_a_plain_file) != 0) {
        return status::failed;
    }
    size = static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    return status::ok;
}

status windows_platform::delete_file(text_view name, deleted_file& deleted) {
    BRIMZEL_TRY(widen(name, name_));
    entry found;
    BRIMZEL_TRY(find_entry(name_, path_, found));
    if (!found.found || (found.attributes & not_a_normal_file) != 0) return status::failed;
    // The run's own "temp.tf_" goes through the run's own handle, which
    // refuses every other program's open for writing or deleting, and its
    // entry goes when the run lets go of it.
    bool own = claim_.temporary != INVALID_HANDLE_VALUE && is_open_as(claim_.temporary, name_);
    HANDLE opened = own ? claim_.temporary
                        : CreateFileW(name_, DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return status::failed;
    bool deletable = check_opened(opened, name_, found.long_name) == status::ok;
    if (deletable) {
        deleted = {};
        size_t spelling_size = wide_size(found.long_name) * sizeof(wchar_t);
        static_assert(sizeof found.long_name <= deleted_file::spelling_capacity);
        __builtin_memcpy(deleted.spelling, found.long_name, spelling_size);
        deleted.spelling_size = spelling_size;
        deleted.attributes = found.attributes;
        file_identity identity;
        deletable = identify(opened, identity) == status::ok && mark_deleted(opened);
        deleted.volume = identity.volume;
        deleted.index_high = identity.index_high;
        deleted.index_low = identity.index_low;
        deleted.recorded = deletable;
    }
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
    // Read-only until the run driver has checked it and put it on the disk,
    // so that a copy cut short (a full disk) is never taken for the file by
    // a later run, which refuses to delete a read-only file.
    DWORD attributes = FILE_ATTRIBUTE_READONLY;
    if (deleted.recorded) {
        size_t directory = directory_part(second_name_);
        size_t spelling_units = deleted.spelling_size / sizeof(wchar_t);
        if (directory + spelling_units >= path_capacity) return status::failed;
        __builtin_memcpy(second_name_ + directory, deleted.spelling, deleted.spelling_size);
        second_name_[directory + spelling_units] = L'\0';
        attributes |= deleted.attributes & copied_attributes;
    }
    LARGE_INTEGER start = {};
    if (!SetFilePointerEx(source, start, nullptr, FILE_BEGIN)) return status::failed;
    for (DWORD waited = 0;; waited += deletion_poll_milliseconds) {
        copy_ = CreateFileW(second_name_, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                            attributes | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (copy_ != INVALID_HANDLE_VALUE) break;
        if (waited >= deletion_wait_milliseconds ||
            !is_still_being_deleted(second_name_, deleted, GetLastError())) {
            return status::failed;
        }
        Sleep(deletion_poll_milliseconds);
    }
    while (true) {
        DWORD got = 0;
        if (!ReadFile(source, copy_buffer_, sizeof copy_buffer_, &got, nullptr)) {
            return status::failed;
        }
        if (got == 0) return status::ok;
        BRIMZEL_TRY(write(file_of(copy_), {copy_buffer_, got}));
    }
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
