/*
 * Moves bytes at the handle's current position: read_some makes one capped call and may return
 * short, while write_all repeats until nothing is left.
 */
#include "windows_io.h"

namespace brimzel::windows {
namespace {

// The most one call moves: a DWORD's count, kept well inside its range.
inline constexpr size_t largest_transfer = 0x40000000;

// Capped before the cast, which alone would turn 4 GiB into 0.
[[nodiscard]] DWORD transfer_size(size_t size) {
    return size > largest_transfer ? static_cast<DWORD>(largest_transfer)
                                   : static_cast<DWORD>(size);
}

}  // namespace

status read_some(HANDLE file, byte_span into, size_t& count) {
    DWORD got = 0;
    if (!ReadFile(file, into.data, transfer_size(into.size), &got, nullptr)) return status::failed;
    count = got;
    return status::ok;
}

status write_all(HANDLE file, text_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        // A call that succeeds but writes nothing counts as a failure, or the loop might never
        // end.
        if (!WriteFile(file, bytes.data, transfer_size(bytes.size), &written, nullptr) ||
            written == 0) {
            return status::failed;
        }
        bytes = bytes.from(written);
    }
    return status::ok;
}

status flush_named_file(const wchar_t* name) {
    HANDLE file = CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return status::failed;
    bool flushed = FlushFileBuffers(file) != 0;
    // CloseHandle comes first so that && cannot skip it when the flush failed.
    return ok_if(CloseHandle(file) != 0 && flushed);
}

}  // namespace brimzel::windows
