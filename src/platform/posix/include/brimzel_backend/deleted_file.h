// What the POSIX build records of a file it deletes, for the copy back. The
// backend keeps one spelling for each name for the whole run, so the copy
// is made under the entry's own spelling without recording it here.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace brimzel {

struct deleted_file {
    // Every extended attribute of a file, its access control list among
    // them, as the kernel lists them: a file whose attributes need more is
    // not deleted.
    static constexpr size_t attributes_capacity = 64 * 1024;

    bool recorded = false;  // filled by a delete
    // The permission bits (with set-user-ID, set-group-ID and sticky), the
    // owner and the group.
    uint32_t permissions = 0;
    uint32_t owner = 0;
    uint32_t group = 0;
    // Each attribute as its name, a terminator, its value's size in four
    // bytes (the machine's order) and its value.
    uint8_t attributes[attributes_capacity] = {};
    size_t attributes_size = 0;
    // Where the copy can be made only after the delete (no unnamed files),
    // prepare_copy keeps here a descriptor of the run's own "temp.tf_",
    // which the caller closes before the delete, for run_copy_command to
    // copy from; else -1. A run that fails before the copy leaves it to the
    // end of the process.
    int copy_source = -1;
};

}  // namespace brimzel
