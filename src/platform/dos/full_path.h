// The full path of a name, as DOS 3's function 60h gives it, for a DOS that
// lacks that function: drive, root, the current directory, then the name's
// own components with `.` and `..` resolved and each cut to 8.3, in capitals.
#pragma once

#include "../../status.h"
#include "../../text.h"

namespace brimzel::dos {

// The drive a name names ('A'...'Z'), or 0 when it names none, and the rest.
struct drive_split {
    uint8_t drive = 0;
    text_view rest;
};
[[nodiscard]] drive_split split_drive(text_view name);

// True when `rest` starts at the root rather than the current directory.
[[nodiscard]] bool starts_at_root(text_view rest);

// "D:\" + current_directory (as function 47h gives it: no drive, no leading
// or trailing backslash) + the components of `rest`. Fails when `..` leaves
// the root or the result does not fit in `capacity` with its terminator.
[[nodiscard]] status join_full_path(uint8_t drive, text_view current_directory, text_view rest,
                                    char* full, size_t capacity);

}  // namespace brimzel::dos
