#include "windows_platform.h"

#include <windows.h>

#include "../asciz.h"
#include "command_line.h"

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

// The part of `name` up to its last separator or drive colon.
[[nodiscard]] size_t directory_part(const char* name) {
    size_t end = 0;
    for (size_t i = 0; name[i] != '\0'; ++i) {
        if (name[i] == '\\' || name[i] == '/' || name[i] == ':') end = i + 1;
    }
    return end;
}

[[nodiscard]] status flush_file(const char* name) {
    HANDLE file = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return status::failed;
    bool flushed = FlushFileBuffers(file) != 0;
    return ok_if(CloseHandle(file) != 0 && flushed);
}

// Appends `value` as eight hexadecimal digits.
[[nodiscard]] char* put_hex(char* out, DWORD value) {
    for (int shift = 28; shift >= 0; shift -= 4) {
        *out++ = "0123456789abcdef"[(value >> shift) & 0xF];
    }
    return out;
}

// The directory's identity, its volume and file index, rather than its
// path: short names, other drive letters and shares of the same directory
// all come to the same name.
[[nodiscard]] status name_claim_of_directory(const char* path, char (&name)[48]) {
    HANDLE directory = CreateFileA(path, FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (directory == INVALID_HANDLE_VALUE) return status::failed;
    BY_HANDLE_FILE_INFORMATION info;
    bool known = GetFileInformationByHandle(directory, &info) != 0;
    CloseHandle(directory);
    if (!known) return status::failed;
    const char prefix[] = "Local\\brimzel.temp.";
    char* out = name;
    for (const char* in = prefix; *in != '\0'; ++in) *out++ = *in;
    out = put_hex(out, info.dwVolumeSerialNumber);
    *out++ = '.';
    out = put_hex(out, info.nFileIndexHigh);
    out = put_hex(out, info.nFileIndexLow);
    *out = '\0';
    return status::ok;
}

// A named mutex: Windows lets go of it when the process ends, however it
// ends, and a wait on one whose holder died goes through.
[[nodiscard]] status take_mutex(const char* name, void*& held) {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    if (mutex == nullptr) return status::failed;
    DWORD waited = WaitForSingleObject(mutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return status::failed;
    }
    held = mutex;
    return status::ok;
}

void drop_mutex(void*& held) {
    if (held == nullptr) return;
    ReleaseMutex(held);
    CloseHandle(held);
    held = nullptr;
}

// The claim name of the directory that holds `name` ("DIR\." or "C:."),
// into `claim`; false when it cannot be had.
[[nodiscard]] bool name_claim_of_directory_of(const char* name, char (&claim)[48]) {
    char directory[path_capacity];
    size_t size = directory_part(name);
    if (size + 2 > sizeof directory) return false;
    for (size_t i = 0; i < size; ++i) directory[i] = name[i];
    directory[size] = '.';
    directory[size + 1] = '\0';
    return name_claim_of_directory(directory, claim) == status::ok;
}

// CopyFile gives the copy the source's attributes, and the source is
// read-only while the copy is made; the copy must be writable to be
// flushed, and the file it replaces was.
[[nodiscard]] status clear_read_only(const char* name) {
    DWORD attributes = GetFileAttributesA(name);
    if (attributes == INVALID_FILE_ATTRIBUTES) return status::failed;
    if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) return status::ok;
    return ok_if(SetFileAttributesA(name, attributes & ~DWORD{FILE_ATTRIBUTE_READONLY}) != 0);
}

[[nodiscard]] int compare_asciz(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

char name_buffer[path_capacity];
char second_name_buffer[path_capacity];

}  // namespace

status windows_platform::read_command_tail(text_view& tail) {
    tail = command_tail_of(view_of_asciz(GetCommandLineA()));
    return status::ok;
}

status windows_platform::measure_full_path(text_view name, size_t& length) {
    BRIMZEL_TRY(to_asciz(name, name_buffer));
    DWORD size =
        GetFullPathNameA(name_buffer, sizeof second_name_buffer, second_name_buffer, nullptr);
    if (size == 0) return status::failed;
    length = size < sizeof second_name_buffer ? size : size - 1;
    return status::ok;
}

// Only a file on a disk: a device such as NUL or CON opens like one but is
// refused, as is a pipe.
status windows_platform::open_for_reading(text_view name, file_handle& file) {
    BRIMZEL_TRY(to_asciz(name, name_buffer));
    HANDLE opened = CreateFileA(name_buffer, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return status::failed;
    if (GetFileType(opened) != FILE_TYPE_DISK) {
        CloseHandle(opened);
        return status::failed;
    }
    file = file_of(opened);
    return status::ok;
}

// One mutex for the current directory, which holds "temp.tf_", and one for
// the named file's directory when that is another, taken in the order of
// their names (their identities), so that two runs never wait for each
// other.
status windows_platform::claim_temporary_file(text_view name) {
    char current[48];
    char named[48];
    BRIMZEL_TRY(name_claim_of_directory(".", current));
    bool has_named = to_asciz(name, second_name_buffer) == status::ok &&
                     name_claim_of_directory_of(second_name_buffer, named);
    int order = has_named ? compare_asciz(current, named) : 0;
    const char* first = order > 0 ? named : current;
    BRIMZEL_TRY(take_mutex(first, claim_));
    if (order == 0) return status::ok;
    return take_mutex(order > 0 ? current : named, second_claim_);
}

void windows_platform::release_temporary_file() {
    drop_mutex(second_claim_);
    drop_mutex(claim_);
}

// Only the read-only attribute changes; the others stay as they were.
status windows_platform::set_read_only(text_view name, bool read_only) {
    BRIMZEL_TRY(to_asciz(name, name_buffer));
    DWORD attributes = GetFileAttributesA(name_buffer);
    if (attributes == INVALID_FILE_ATTRIBUTES) return status::failed;
    DWORD wanted = read_only ? attributes | FILE_ATTRIBUTE_READONLY
                             : attributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
    return ok_if(wanted == attributes || SetFileAttributesA(name_buffer, wanted) != 0);
}

// Emptied only once it is known to be a writable disk file other than
// `other`. The read-only attribute is checked here, since not every
// Windows (Wine run as root) refuses the write.
status windows_platform::open_for_writing(text_view name, file_handle other, file_handle& file) {
    BRIMZEL_TRY(to_asciz(name, name_buffer));
    DWORD attributes = GetFileAttributesA(name_buffer);
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        return status::failed;
    }
    HANDLE opened = CreateFileA(name_buffer, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return status::failed;
    bool usable = GetFileType(opened) == FILE_TYPE_DISK &&
                  (other.is_none() || !same_file(opened, handle_of(other))) &&
                  SetFilePointer(opened, 0, nullptr, FILE_BEGIN) == 0 && SetEndOfFile(opened) != 0;
    if (!usable) {
        CloseHandle(opened);
        return status::failed;
    }
    file = file_of(opened);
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
// own flush is all there is to ask.
status windows_platform::commit_file(text_view name) {
    BRIMZEL_TRY(to_asciz(name, name_buffer));
    return flush_file(name_buffer);
}

status windows_platform::close(file_handle file) {
    return ok_if(CloseHandle(handle_of(file)) != 0);
}

// Found by a search that skips hidden and system files, as DOS finds
// normal files only; a read-only one is refused.
status windows_platform::delete_file(text_view name, deleted_file& deleted) {
    BRIMZEL_TRY(to_asciz(name, name_buffer));
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(name_buffer, &found);
    if (search == INVALID_HANDLE_VALUE) return status::failed;
    FindClose(search);
    const DWORD not_normal = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                             FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY;
    if ((found.dwFileAttributes & not_normal) != 0) return status::failed;
    static_assert(sizeof found.cFileName <= deleted_file::spelling_capacity);
    text_view spelling = view_of_asciz(found.cFileName);
    deleted = {};
    copy_bytes(deleted.spelling, spelling);
    deleted.spelling_size = spelling.size;
    deleted.recorded = true;
    return ok_if(DeleteFileA(name_buffer) != 0);
}

status windows_platform::measure_file(text_view name, uint64_t& size) {
    BRIMZEL_TRY(to_asciz(name, name_buffer));
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(name_buffer, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return status::failed;
    }
    size = static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    return status::ok;
}

status windows_platform::find_command_interpreter() { return status::ok; }

// No interpreter sees the names: cmd.exe would expand %VAR% inside one, and
// % is a valid character in a DOS name. The copy of a deleted file comes
// back under the name's folder part and the spelling its entry had.
status windows_platform::run_copy_command(const copy_command& command,
                                          const deleted_file& deleted) {
    BRIMZEL_TRY(to_asciz(command.source, name_buffer));
    BRIMZEL_TRY(to_asciz(command.destination, second_name_buffer));
    if (deleted.recorded) {
        size_t directory = directory_part(second_name_buffer);
        BRIMZEL_TRY(to_asciz({deleted.spelling, deleted.spelling_size},
                             second_name_buffer + directory,
                             sizeof second_name_buffer - directory));
    }
    if (CopyFileA(name_buffer, second_name_buffer, TRUE) == 0) return status::failed;
    return clear_read_only(second_name_buffer);
}

void windows_platform::write_console(text_view bytes) {
    HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    if (console != INVALID_HANDLE_VALUE && console != nullptr) {
        (void)WriteFile(console, bytes.data, static_cast<DWORD>(bytes.size), &written, nullptr);
    }
}

// Ctrl-C and Ctrl-Break are ignored, not handled, for the replacing stage.
void windows_platform::hold_interrupts() { (void)SetConsoleCtrlHandler(nullptr, TRUE); }
void windows_platform::release_interrupts() { (void)SetConsoleCtrlHandler(nullptr, FALSE); }

}  // namespace brimzel::windows
