#include "copy_back.h"

#include "code_page.h"
#include "file_attributes.h"
#include "run_claim.h"
#include "windows_io.h"

namespace brimzel::windows {
namespace {

// How long a copy waits for the deleted file's entry to go, when another
// program had the file open as it was deleted.
inline constexpr DWORD deletion_wait_milliseconds = 5000;
inline constexpr DWORD deletion_poll_milliseconds = 10;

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

}  // namespace

bool record_and_delete(HANDLE file, const entry& found, deleted_file& deleted) {
    deleted = {};
    size_t spelling_size = wide_size(found.long_name) * sizeof(wchar_t);
    static_assert(sizeof found.long_name <= deleted_file::spelling_capacity);
    __builtin_memcpy(deleted.spelling, found.long_name, spelling_size);
    deleted.spelling_size = spelling_size;
    deleted.attributes = found.attributes;
    file_identity identity;
    bool marked = identify(file, identity) == status::ok && mark_deleted(file);
    deleted.volume = identity.volume;
    deleted.index_high = identity.index_high;
    deleted.index_low = identity.index_low;
    deleted.recorded = marked;
    return marked;
}

// Read-only until the run driver has checked it and put it on the disk,
// so that a copy cut short (a full disk) is never taken for the file by a
// later run, which refuses to delete a read-only file.
status name_the_copy(const deleted_file& deleted, wchar_t* destination, DWORD& attributes) {
    attributes = FILE_ATTRIBUTE_READONLY;
    if (!deleted.recorded) return status::ok;
    size_t directory = directory_part(destination);
    size_t spelling_units = deleted.spelling_size / sizeof(wchar_t);
    if (directory + spelling_units >= path_capacity) return status::failed;
    __builtin_memcpy(destination + directory, deleted.spelling, deleted.spelling_size);
    destination[directory + spelling_units] = L'\0';
    attributes |= deleted.attributes & copied_attributes;
    return status::ok;
}

status create_copy(const wchar_t* name, DWORD attributes, const deleted_file& deleted,
                   HANDLE& copy) {
    for (DWORD waited = 0;; waited += deletion_poll_milliseconds) {
        copy = CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                           attributes | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (copy != INVALID_HANDLE_VALUE) return status::ok;
        if (waited >= deletion_wait_milliseconds ||
            !is_still_being_deleted(name, deleted, GetLastError())) {
            return status::failed;
        }
        Sleep(deletion_poll_milliseconds);
    }
}

status copy_through(HANDLE source, HANDLE copy, byte_span buffer) {
    while (true) {
        size_t got = 0;
        BRIMZEL_TRY(read_some(source, buffer, got));
        if (got == 0) return status::ok;
        BRIMZEL_TRY(write_all(copy, {buffer.data, got}));
    }
}

}  // namespace brimzel::windows
