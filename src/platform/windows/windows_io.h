// Reads and whole writes on a Win32 handle, and the handles the shared
// logic holds.
#pragma once

#include <stdint.h>
#include <windows.h>

#include "../../status.h"
#include "../../text.h"
#include "../platform.h"

namespace brimzel::windows {

// Handles travel in the interface's 32-bit value: Windows keeps kernel
// handles within 32 bits so that 32- and 64-bit programs can share them. No
// open file's handle is null, so the interface's none is Windows's null.
[[nodiscard]] inline HANDLE handle_of(file_handle file) {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(file.value));
}
[[nodiscard]] inline file_handle file_of(HANDLE handle) {
    return {static_cast<int32_t>(reinterpret_cast<intptr_t>(handle))};
}

// What one read gives; count 0 at the end of the file.
[[nodiscard]] status read_some(HANDLE file, byte_span into, size_t& count);

// Every byte written, or a failure.
[[nodiscard]] status write_all(HANDLE file, text_view bytes);

// Puts the existing file `name` on stable storage through a handle of its
// own; a link or a junction is flushed itself, never what it leads to.
[[nodiscard]] status flush_named_file(const wchar_t* name);

}  // namespace brimzel::windows
