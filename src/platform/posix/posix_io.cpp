#include "posix_io.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "path_text.h"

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

status close_file(int file) { return ok_if(::close(file) == 0 || errno == EINTR); }

status commit_directory_of(const char* path, int file_there) {
    char directory[path_capacity];
    directory_of(path, directory, sizeof directory);
    int file = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (file < 0) return ok_if(errno == EACCES && syncfs(file_there) == 0);
    bool synced = fsync(file) == 0;
    return close_file(file) == status::ok ? ok_if(synced) : status::failed;
}

status can_commit_directory_of(const char* path) {
    char directory[path_capacity];
    directory_of(path, directory, sizeof directory);
    int file = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (file < 0) return ok_if(errno == EACCES);
    return close_file(file);
}

}  // namespace brimzel::posix
