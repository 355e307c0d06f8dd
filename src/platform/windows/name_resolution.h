// How a name finds its entry: as the file system compares names, without
// case, and with a second spelling of any part of it refused, even where a
// folder tells letter case apart (a case-sensitive folder on Windows 10,
// every folder under Wine); and whether a handle opened by a name is the
// very entry that was found.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <windows.h>

#include "../../status.h"

namespace brimzel::windows {

// UTF-16 units in the longest path Win32 takes, its terminator included.
inline constexpr size_t path_capacity = 32768;

// What a folder holds under one name, found as DOS finds it.
struct entry {
    bool found = false;
    uint32_t attributes = 0;
    wchar_t long_name[MAX_PATH] = {};
};

// The part of `name` up to its last separator or drive colon. In UTF-16 no
// half of another character is ever taken for one.
[[nodiscard]] size_t directory_part(const wchar_t* name);

// As the file system compares names: without case, character by character.
[[nodiscard]] bool same_name(const wchar_t* a, const wchar_t* b);

// The entry the last part of `name` finds in its folder, and before it a
// look at every folder on the way: two entries of one part, by their long or
// their short names, are a failure; none found is not (the open that follows
// fails). A folder on the way that cannot be listed is passed over, as its
// entries cannot be seen; the last part's folder must be listed. `scratch`
// holds path_capacity units.
[[nodiscard]] status find_entry(const wchar_t* name, wchar_t* scratch, entry& found);

// The folder part of `name` with "." after it, so that a bare name is the
// current folder and "C:" is the current folder of that drive, not the
// drive itself. `out` holds path_capacity units.
[[nodiscard]] status folder_of(const wchar_t* name, wchar_t* out);

// The paths check_opened asks about, path_capacity units each.
struct opened_paths {
    wchar_t file[path_capacity];
    wchar_t folder[path_capacity];
};

// A file on a disk, neither a directory nor a reparse point, and the very
// entry asked for: its final path is the final path of the folder of
// `name` with the entry's long name, `expected_name`, after it.
[[nodiscard]] status check_opened(HANDLE handle, const wchar_t* name, const wchar_t* expected_name,
                                  opened_paths& scratch);

}  // namespace brimzel::windows
