// What the Windows build records of a file it deletes, for the copy back.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace brimzel {

struct deleted_file {
    // Room for the longest last part of a name that a directory entry
    // holds (259 UTF-16 units, two bytes each), and a terminator.
    static constexpr size_t spelling_capacity = 520;

    bool recorded = false;  // filled by a delete
    // The entry's own spelling of the last part of the name, which may
    // differ from the name asked for in letter case, or be the long form of
    // a short name, in UTF-16.
    uint8_t spelling[spelling_capacity] = {};
    size_t spelling_size = 0;
    // The file's attributes, which its copy takes.
    uint32_t attributes = 0;
    // The file itself, its volume and its index there: while another
    // program still has it open, a delete may leave its entry behind until
    // that program lets go, and the copy waits for that entry, not another.
    uint32_t volume = 0;
    uint32_t index_high = 0;
    uint32_t index_low = 0;
};

}  // namespace brimzel
