// What the Windows build records of a file it deletes, for the copy back.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace brimzel {

struct deleted_file {
    // Room for the longest last part of a name that a directory entry
    // holds (259 bytes), and a terminator.
    static constexpr size_t spelling_capacity = 260;

    bool recorded = false;  // filled by a delete
    // The entry's own spelling of the last part of the name, which may
    // differ from the name asked for in letter case, or be the long form of
    // a short name.
    uint8_t spelling[spelling_capacity] = {};
    size_t spelling_size = 0;
};

}  // namespace brimzel
