#include "file_attributes.h"

namespace brimzel::windows {

status mark_read_only(const wchar_t* name, bool read_only) {
    DWORD attributes = GetFileAttributesW(name);
    if (attributes == INVALID_FILE_ATTRIBUTES) return status::failed;
    DWORD wanted = read_only ? attributes | FILE_ATTRIBUTE_READONLY
                             : attributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
    if (wanted == attributes) return status::ok;
    if (!SetFileAttributesW(name, wanted)) return status::failed;
    DWORD now = GetFileAttributesW(name);
    return ok_if(now != INVALID_FILE_ATTRIBUTES &&
                 ((now & FILE_ATTRIBUTE_READONLY) != 0) == read_only);
}

status entry_size(const wchar_t* name, uint64_t& size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(name, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & not_a_plain_file) != 0) {
        return status::failed;
    }
    size = static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    return status::ok;
}

}  // namespace brimzel::windows
