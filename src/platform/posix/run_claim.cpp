#include "run_claim.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "path_text.h"

namespace brimzel::posix {
namespace {

constexpr const char* temporary_name = "temp.tf_";

struct directory_lock {
    int file = -1;
    struct stat info = {};
    bool current = false;
};

[[nodiscard]] bool comes_before(const struct stat& a, const struct stat& b) {
    if (a.st_dev != b.st_dev) return a.st_dev < b.st_dev;
    return a.st_ino < b.st_ino;
}

[[nodiscard]] bool is_same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A directory that cannot be read (mode 0300, 0333) gives no descriptor,
// and so no lock: -1.
[[nodiscard]] directory_lock open_directory(const char* path, bool current) {
    directory_lock directory;
    directory.current = current;
    directory.file = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory.file >= 0 && fstat(directory.file, &directory.info) != 0) {
        ::close(directory.file);
        directory.file = -1;
    }
    return directory;
}

[[nodiscard]] bool take_record_lock(int file, short type) {
    struct flock whole = {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    int locked;
    do {
        locked = fcntl(file, F_OFD_SETLKW, &whole);
    } while (locked != 0 && errno == EINTR);
    return locked == 0;
}

// Waits for the run whose read-only "temp.tf_" this user may not open for
// writing: a read lock waits behind its write lock, and is let go at once.
// True when the lock is worth trying again: the file is gone or another.
// False when it cannot be waited for (another user's file), or is still the
// same file after the wait: then no run holds it, and the text a read-only
// one keeps is left for the user.
[[nodiscard]] bool waited_behind_read_only() {
    int file = open(temporary_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0) return errno == ENOENT;
    struct stat held;
    struct stat linked;
    bool waited = take_record_lock(file, F_RDLCK) && fstat(file, &held) == 0;
    bool stays = lstat(temporary_name, &linked) == 0 && is_same_file(held, linked);
    ::close(file);
    return waited && !stays;
}

// An open file description's record lock (not a process's, which any close
// of another descriptor of the file would drop) on "temp.tf_", held only
// once it is still the linked "temp.tf_": the run before may have deleted
// it while this one waited. A read-only one, which another run holds while
// it replaces its file, is waited behind. -1 where none can be had; a
// "temp.tf_" made only for a lock that could not be had is deleted again.
[[nodiscard]] int lock_temporary_file(bool& created) {
    constexpr int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    while (true) {
        int file = open(temporary_name, flags | O_CREAT | O_EXCL, 0600);
        created = file >= 0;
        if (file < 0 && errno == EEXIST) file = open(temporary_name, flags);
        if (file < 0 && errno == EACCES) {
            if (waited_behind_read_only()) continue;
            return -1;
        }
        if (file < 0) return -1;
        struct stat held;
        struct stat linked;
        if (!take_record_lock(file, F_WRLCK) || fstat(file, &held) != 0 ||
            !S_ISREG(held.st_mode)) {
            if (created) unlink(temporary_name);
            created = false;
            ::close(file);
            return -1;
        }
        if (lstat(temporary_name, &linked) == 0 && is_same_file(held, linked)) return file;
        ::close(file);
    }
}

// The lock of one directory, or -1 where it has none to give. Linux's NFS
// client refuses flock on a descriptor not open for writing with EBADF; a
// directory this user may not read gives no descriptor to lock. For the
// current directory a record lock on "temp.tf_" stands in for either.
[[nodiscard]] int lock_directory(directory_lock& directory, bool& created_temporary) {
    if (directory.file < 0) return directory.current ? lock_temporary_file(created_temporary) : -1;
    int locked;
    do {
        locked = flock(directory.file, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) return directory.file;
    bool needs_writing = errno == EBADF || errno == ENOLCK;
    ::close(directory.file);
    directory.file = -1;
    if (!needs_writing || !directory.current) return -1;
    return lock_temporary_file(created_temporary);
}

}  // namespace

status take_run_claim(const char* named_path, run_claim& claim) {
    directory_lock directories[2] = {open_directory(".", true), {}};
    if (named_path != nullptr) {
        char directory[path_capacity];
        directory_of(named_path, directory, sizeof directory);
        directories[1] = open_directory(directory, false);
    }
    directory_lock& first = directories[0];
    directory_lock& second = directories[1];
    if (first.file >= 0 && second.file >= 0 && is_same_file(first.info, second.info)) {
        ::close(second.file);
        second.file = -1;
    }
    bool swap = first.file >= 0 && second.file >= 0 && comes_before(second.info, first.info);
    directory_lock* in_order[2] = {swap ? &second : &first, swap ? &first : &second};
    for (size_t i = 0; i < 2; ++i) {
        bool unreadable_current = in_order[i]->current && in_order[i]->file < 0;
        if (in_order[i]->file < 0 && !unreadable_current) continue;
        claim.locks[i] = lock_directory(*in_order[i], claim.created_temporary);
    }
    return status::ok;
}

bool run_claim::made(const struct stat& file) const {
    if (!created_temporary) return false;
    for (int lock : locks) {
        struct stat held;
        if (lock >= 0 && fstat(lock, &held) == 0 && is_same_file(held, file)) return true;
    }
    return false;
}

void drop_run_claim(run_claim& claim) {
    if (claim.created_temporary) {
        struct stat linked;
        if (lstat(temporary_name, &linked) == 0 && linked.st_size == 0) {
            for (int lock : claim.locks) {
                struct stat held;
                if (lock >= 0 && fstat(lock, &held) == 0 && is_same_file(held, linked)) {
                    unlink(temporary_name);
                }
            }
        }
    }
    for (int& lock : claim.locks) {
        if (lock >= 0) ::close(lock);
        lock = -1;
    }
    claim.created_temporary = false;
}

}  // namespace brimzel::posix
