/*
 * Brings a file's text back under its name in one of two orders. With unnamed files, can_name_copy
 * tries the naming of the finished copy while the old file still stands, and name_copy links it
 * after the delete. Without them, create_named_copy makes the new file after the delete, with
 * permissions that record_file took before it. The bytes move through copy_with_digest, which
 * digests them on the way, or fill_copy, which leaves them to the kernel where it can. Both keep
 * their own source offset, so the source descriptor's position neither matters nor moves.
 */
#include "copy_back.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_attributes.h"
#include "posix_io.h"

namespace brimzel::posix {
namespace {

// The entry in /proc through which a process without CAP_DAC_READ_SEARCH
// names an unnamed file.
void proc_link_of(int file, char (&link)[48]) {
    snprintf(link, sizeof link, "/proc/self/fd/%d", file);
}

// The kernel copies without the bytes coming up to the program where it can
// (copy_file_range); where the file systems do not allow that, the rest of
// the file goes through `buffer`. The source is read from `offset`, which
// goes on, whatever its descriptor's own offset; the copy is written at its
// own.
[[nodiscard]] status copy_some(int from, off_t& offset, int to, byte_span buffer, bool& in_kernel,
                               size_t& count) {
    constexpr size_t kernel_copy_size = writeback_step;
    if (in_kernel) {
        ssize_t copied;
        do {
            copied = copy_file_range(from, &offset, to, nullptr, kernel_copy_size, 0);
        } while (copied < 0 && errno == EINTR);
        if (copied >= 0) {
            count = static_cast<size_t>(copied);
            return status::ok;
        }
        // EBADF is among these because copy_file_range gives it for a destination opened with
        // O_APPEND, which plain writes accept. A descriptor that is really bad fails again in
        // pread or write_all.
        bool unsupported = errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
                           errno == EOPNOTSUPP || errno == EBADF;
        if (!unsupported) return status::failed;
        in_kernel = false;
    }
    ssize_t got;
    do {
        got = pread(from, buffer.data, buffer.size, offset);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return status::failed;
    count = static_cast<size_t>(got);
    offset += got;
    return count == 0 ? status::ok : write_all(to, {buffer.data, count});
}

}  // namespace

bool lacks_unnamed_files(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

status record_file(const char* path, deleted_file& deleted) {
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISREG(info.st_mode) || is_read_only(info)) {
        return status::failed;
    }
    // Carried over the reset, so that what the caller had put in copy_source outlives this call;
    // the rest of the record starts afresh.
    int copy_source = deleted.copy_source;
    deleted = {};
    deleted.copy_source = copy_source;
    deleted.permissions = info.st_mode & 07777;
    deleted.owner = info.st_uid;
    deleted.group = info.st_gid;
    BRIMZEL_TRY(record_attributes(path, deleted));
    deleted.recorded = true;
    return status::ok;
}

status create_named_copy(const char* destination, const deleted_file& deleted, int& file) {
    // The write bits are masked off: 0644 becomes 0444, and 0750 becomes 0550. The mode binds
    // later opens only, so the descriptor made here can still write.
    mode_t mode = deleted.recorded ? deleted.permissions & 0555 : 0444;
    file =
        open(destination, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
    return ok_if(file >= 0);
}

status name_copy(int file, const char* destination) {
    if (linkat(file, "", AT_FDCWD, destination, AT_EMPTY_PATH) == 0) return status::ok;
    // A taken name would stop the second way too, so only other errors, such as a missing
    // capability, lead on to /proc.
    if (errno == EEXIST) return status::failed;
    char link[48];
    proc_link_of(file, link);
    return ok_if(linkat(AT_FDCWD, link, AT_FDCWD, destination, AT_SYMLINK_FOLLOW) == 0);
}

status can_name_copy(int file, const char* destination) {
    if (linkat(file, "", AT_FDCWD, destination, AT_EMPTY_PATH) == 0 || errno == EEXIST) {
        return status::ok;
    }
    char link[48];
    proc_link_of(file, link);
    if (linkat(AT_FDCWD, link, AT_FDCWD, destination, AT_SYMLINK_FOLLOW) == 0) return status::ok;
    return ok_if(errno == EEXIST);
}

status copy_with_digest(int from, int to, write_behind& writes, text_digest& copied) {
    off_t offset = 0;
    status copying = status::ok;
    while (copying == status::ok) {
        byte_span room;
        copying = writes.room(to, room);
        if (copying != status::ok) break;
        ssize_t got;
        do {
            got = pread(from, room.data, room.size, offset);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            copying = ok_if(got == 0);
            break;
        }
        text_view bytes{room.data, static_cast<size_t>(got)};
        copied.add(bytes);
        offset += got;
        copying = writes.hand_over(to, bytes.size);
    }
    // Called after a failure as well, so that pieces already handed over are settled before the
    // caller can close `to`; the earlier failure is the one returned.
    status written = writes.finish(to);
    return copying == status::ok ? written : copying;
}

status fill_copy(int from, int to, byte_span buffer) {
    off_t offset = 0;
    // Once copy_some clears this it stays clear, and the same offset goes on: if the kernel copied
    // 1000 bytes before it refused, pread starts at byte 1000.
    bool in_kernel = true;
    writeback_steps writeback;
    while (true) {
        size_t count = 0;
        BRIMZEL_TRY(copy_some(from, offset, to, buffer, in_kernel, count));
        if (count == 0) return status::ok;
        writeback.wrote(to, count);
    }
}

}  // namespace brimzel::posix
