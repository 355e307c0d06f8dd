/*
 * Moves bytes through descriptors and keeps count of what awaits writeback. Writes go on until
 * nothing is left, while a read may give less than the buffer holds.
 */
#include "posix_io.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace brimzel::posix {

status write_all(int file, text_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(file, bytes.data, bytes.size);
        if (written < 0 && errno == EINTR) continue;
        // A write of 0 bytes fails too, since trying again could loop forever.
        if (written <= 0) return status::failed;
        bytes = bytes.from(static_cast<size_t>(written));
    }
    return status::ok;
}

void writeback_steps::wrote(int file, size_t count) {
    if (file != file_) {
        // Bytes counted for another file say nothing about this one.
        file_ = file;
        unstarted_ = 0;
    }
    unstarted_ += count;
    if (unstarted_ < writeback_step) return;
    unstarted_ = 0;
    (void)sync_file_range(file, 0, 0, SYNC_FILE_RANGE_WRITE);
}

status read_some(int file, byte_span into, size_t& count) {
    ssize_t got;
    do {
        got = ::read(file, into.data, into.size);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return status::failed;
    count = static_cast<size_t>(got);
    return status::ok;
}

}  // namespace brimzel::posix
