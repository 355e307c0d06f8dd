#include "name_resolution.h"

#include "code_page.h"
#include "file_attributes.h"

namespace brimzel::windows {
namespace {

[[nodiscard]] bool is_separator(wchar_t unit) { return unit == L'\\' || unit == L'/'; }

// How many entries of the folder `pattern` ("FOLDER\*") answer to `wanted`
// (`wanted_size` units), counted up to two; the last one found goes to
// `found`. False when the folder cannot be listed.
[[nodiscard]] bool count_entries(const wchar_t* pattern, const wchar_t* wanted, int wanted_size,
                                 size_t& matches, entry& found) {
    matches = 0;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(pattern, &data);
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        bool same =
            CompareStringOrdinal(data.cFileName, -1, wanted, wanted_size, TRUE) == CSTR_EQUAL ||
            (data.cAlternateFileName[0] != L'\0' &&
             CompareStringOrdinal(data.cAlternateFileName, -1, wanted, wanted_size, TRUE) ==
                 CSTR_EQUAL);
        if (!same) continue;
        ++matches;
        found.found = true;
        found.attributes = data.dwFileAttributes;
        static_assert(sizeof found.long_name == sizeof data.cFileName);
        __builtin_memcpy(found.long_name, data.cFileName, sizeof data.cFileName);
    } while (matches < 2 && FindNextFileW(search, &data));
    FindClose(search);
    return true;
}

// "FOLDER\*" for the folder part of `name` that ends at `end`.
[[nodiscard]] status pattern_of(const wchar_t* name, size_t end, wchar_t* pattern) {
    if (end + 2 > path_capacity) return status::failed;
    for (size_t i = 0; i < end; ++i) pattern[i] = name[i];
    pattern[end] = L'*';
    pattern[end + 1] = L'\0';
    return status::ok;
}

// The parts that name no entry of a folder that can be listed: the drive,
// "." and "..", and a network share's server and share, or the device
// prefix of a "\\?\" or "\\.\" path and the drive after it.
[[nodiscard]] bool is_listed_part(const wchar_t* part, size_t size) {
    if (size == 0) return false;
    if (size == 1 && part[0] == L'.') return false;
    if (size == 2 && part[0] == L'.' && part[1] == L'.') return false;
    for (size_t i = 0; i < size; ++i) {
        if (part[i] == L':') return false;
    }
    return true;
}

// Every part before the last, each in the folder before it.
[[nodiscard]] status check_folders_on_the_way(const wchar_t* name, size_t last_part,
                                              wchar_t* scratch) {
    size_t start = 0;
    size_t unlisted = 0;
    if (is_separator(name[0]) && is_separator(name[1])) {
        start = 2;
        unlisted = 2;
    } else if (name[0] != L'\0' && name[1] == L':') {
        start = 2;  // "C:DIR\NAME" is DIR in the current folder of drive C
    }
    while (start < last_part) {
        size_t end = start;
        while (end < last_part && !is_separator(name[end])) ++end;
        size_t size = end - start;
        if (unlisted > 0) {
            --unlisted;
        } else if (is_listed_part(name + start, size)) {
            BRIMZEL_TRY(pattern_of(name, start, scratch));
            size_t matches = 0;
            entry seen;
            if (count_entries(scratch, name + start, static_cast<int>(size), matches, seen) &&
                matches > 1) {
                return status::failed;
            }
        }
        start = end + 1;
    }
    return status::ok;
}

// The final path of the folder of `name`, in `out`.
[[nodiscard]] status final_path_of_folder(const wchar_t* name, wchar_t* out) {
    BRIMZEL_TRY(folder_of(name, out));
    HANDLE folder = CreateFileW(out, FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return status::failed;
    DWORD size = GetFinalPathNameByHandleW(folder, out, path_capacity, FILE_NAME_NORMALIZED);
    CloseHandle(folder);
    return ok_if(size != 0 && size < path_capacity);
}

}  // namespace

size_t directory_part(const wchar_t* name) {
    size_t end = 0;
    for (size_t i = 0; name[i] != L'\0'; ++i) {
        if (is_separator(name[i]) || name[i] == L':') end = i + 1;
    }
    return end;
}

bool same_name(const wchar_t* a, const wchar_t* b) {
    return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

status find_entry(const wchar_t* name, wchar_t* scratch, entry& found) {
    found = {};
    size_t directory = directory_part(name);
    BRIMZEL_TRY(check_folders_on_the_way(name, directory, scratch));
    BRIMZEL_TRY(pattern_of(name, directory, scratch));
    size_t matches = 0;
    if (!count_entries(scratch, name + directory, -1, matches, found)) return status::failed;
    return ok_if(matches < 2);
}

status folder_of(const wchar_t* name, wchar_t* out) {
    size_t directory = directory_part(name);
    if (directory + 2 > path_capacity) return status::failed;
    for (size_t i = 0; i < directory; ++i) out[i] = name[i];
    out[directory] = L'.';
    out[directory + 1] = L'\0';
    return status::ok;
}

// Wine shows a Unix symbolic link as a plain file and opens what it points
// to, whose final path is the target's, even where the target has the same
// name in another folder.
status check_opened(HANDLE handle, const wchar_t* name, const wchar_t* expected_name,
                    opened_paths& scratch) {
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & not_a_plain_file) != 0) {
        return status::failed;
    }
    wchar_t* path = scratch.file;
    DWORD size = GetFinalPathNameByHandleW(handle, path, path_capacity, FILE_NAME_NORMALIZED);
    if (size == 0 || size >= path_capacity) return status::failed;
    size_t file_directory = directory_part(path);
    if (!same_name(path + file_directory, expected_name)) return status::failed;
    BRIMZEL_TRY(final_path_of_folder(name, scratch.folder));
    // The folder's final path ends in a separator only at a drive's root.
    const wchar_t* folder = scratch.folder;
    size_t folder_size = wide_size(folder);
    if (folder_size > 0 && folder[folder_size - 1] == L'\\') --folder_size;
    return ok_if(file_directory > 0 &&
                 CompareStringOrdinal(path, static_cast<int>(file_directory - 1), folder,
                                      static_cast<int>(folder_size), TRUE) == CSTR_EQUAL);
}

}  // namespace brimzel::windows
