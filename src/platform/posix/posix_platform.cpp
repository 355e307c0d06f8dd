#include "posix_platform.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../asciz.h"
#include "copy_back.h"
#include "file_attributes.h"
#include "name_resolution.h"
#include "path_text.h"
#include "posix_io.h"

namespace brimzel::posix {
namespace {

// A descriptor travels as one more than its number, so that descriptor 0
// is a file like any other and the handle's zero stays none.
[[nodiscard]] int descriptor_of(file_handle file) { return file.value - 1; }
[[nodiscard]] file_handle file_of(int descriptor) { return {descriptor + 1}; }

[[nodiscard]] bool is_same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A file that this run may take for its own "temp.tf_": one it made, or
// else this user's, and with no other name through which another file's
// text would change. One it made may have another owner (root's files on
// NFS with root squashed).
[[nodiscard]] bool is_own_file(const struct stat& info, bool made_here) {
    return (made_here || info.st_uid == geteuid()) && info.st_nlink == 1;
}

// Access for the owner alone, whatever the named file's mode.
constexpr mode_t temporary_mode = 0600;

}  // namespace

posix_platform::posix_platform(int argument_count, const char* const* arguments)
    : argument_count_(argument_count), arguments_(arguments) {}

// Each name keeps the spelling found for it first; a name beyond the ones
// a run gives is refused, so that no kept spelling is ever forgotten.
status posix_platform::resolve(text_view name, const char*& path) {
    for (resolved_name& slot : resolved_) {
        if (slot.used && equal({slot.name, slot.name_size}, name)) {
            path = slot.path;
            return status::ok;
        }
    }
    if (name.size > path_capacity || used_slots_ == names_of_a_run) return status::failed;
    resolved_name& slot = resolved_[used_slots_];
    BRIMZEL_TRY(resolve_dos_name(name, slot.path, sizeof slot.path));
    copy_bytes(slot.name, name);
    slot.name_size = name.size;
    slot.used = true;
    ++used_slots_;
    path = slot.path;
    return status::ok;
}

status posix_platform::read_command_tail(text_view& tail) {
    return join_arguments(argument_count_, arguments_, {tail_, sizeof tail_}, tail);
}

status posix_platform::measure_full_path(text_view name, size_t& length) {
    char directory[path_capacity];
    if (getcwd(directory, sizeof directory) == nullptr) return status::failed;
    length = full_path_size(view_of_asciz(directory), name, path_counter_);
    return status::ok;
}

// Anything but a regular file is refused before a byte is read: a FIFO would
// block the run, a device would never end.
status posix_platform::open_for_reading(text_view name, file_handle& file) {
    const char* path = nullptr;
    BRIMZEL_TRY(resolve(name, path));
    int opened = open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0) return status::failed;
    struct stat info;
    if (fstat(opened, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(opened);
        return status::failed;
    }
    file = file_of(opened);
    return status::ok;
}

// Locks on the directories themselves: the kernel drops them with the last
// descriptor, so a run that is killed lets the next one go on, and no file
// of the program's appears in the user's directory.
// Only the name's directory counts here, and the spelling of its last part
// is not kept: found before the claim is held, it could be found while
// another run has the file deleted.
status posix_platform::claim_temporary_file(text_view name) {
    char path[path_capacity];
    bool resolved =
        name.size <= path_capacity && resolve_dos_name(name, path, sizeof path) == status::ok;
    return take_run_claim(resolved ? path : nullptr, claim_);
}

void posix_platform::release_temporary_file() { drop_run_claim(claim_); }

// Read-only is every write bit cleared, so that no user's run may write it;
// writable again is the owner's bit back.
status posix_platform::set_read_only(text_view name, bool read_only) {
    const char* path = nullptr;
    BRIMZEL_TRY(resolve(name, path));
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISREG(info.st_mode)) return status::failed;
    mode_t mode = info.st_mode & 07777;
    mode_t wanted = read_only ? mode & ~mode_t{0222} : mode | S_IWUSR;
    if (wanted != mode && chmod(path, wanted) != 0) return status::failed;
    // Some file systems (ntfs-3g by default) take a chmod and keep nothing.
    struct stat after;
    return ok_if(lstat(path, &after) == 0 && (after.st_mode & 07777) == wanted);
}

// Emptied only once it is known to be a writable regular file of the run's
// own other than `other`; its directory entry reaches the disk with its
// creation. Without a claim nothing keeps another run from the same file,
// so only a file this run creates will do.
status posix_platform::open_for_writing(text_view name, file_handle other, file_handle& file) {
    const char* path = nullptr;
    BRIMZEL_TRY(resolve(name, path));
    constexpr int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int opened = open(path, flags | O_EXCL, temporary_mode);
    bool created = opened >= 0;
    if (!created && errno == EEXIST && claim_.holds_any()) {
        opened = open(path, flags, temporary_mode);
    }
    if (opened < 0) return status::failed;
    struct stat info;
    struct stat other_info;
    bool usable =
        fstat(opened, &info) == 0 && S_ISREG(info.st_mode) && !is_read_only(info) &&
        is_own_file(info, created || claim_.made(info)) &&
        (other.is_none() ||
         (fstat(descriptor_of(other), &other_info) == 0 && !is_same_file(info, other_info))) &&
        ((info.st_mode & 07777) == temporary_mode || fchmod(opened, temporary_mode) == 0) &&
        ftruncate(opened, 0) == 0 && commit_directory_of(path, opened) == status::ok;
    if (!usable) {
        ::close(opened);
        return status::failed;
    }
    file = file_of(opened);
    return status::ok;
}

status posix_platform::read(file_handle file, byte_span into, size_t& count) {
    return read_some(descriptor_of(file), into, count);
}

status posix_platform::write(file_handle file, text_view bytes) {
    return writes_.write(descriptor_of(file), bytes);
}

status posix_platform::commit(file_handle file) {
    BRIMZEL_TRY(writes_.finish(descriptor_of(file)));
    return ok_if(fsync(descriptor_of(file)) == 0);
}

// The file's bytes, then its entry in its directory, which a crash could
// otherwise lose though the bytes were safe.
status posix_platform::commit_file(text_view name) {
    const char* path = nullptr;
    BRIMZEL_TRY(resolve(name, path));
    int file = open(path, O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (file < 0) return status::failed;
    bool committed = fsync(file) == 0 && commit_directory_of(path, file) == status::ok;
    return close_file(file) == status::ok ? ok_if(committed) : status::failed;
}

// Closed even when a write handed over before failed, and that failure told.
status posix_platform::close(file_handle file) {
    status written = writes_.finish(descriptor_of(file));
    status closed = close_file(descriptor_of(file));
    return written == status::ok ? closed : written;
}

status posix_platform::measure_file(text_view name, uint64_t& size) {
    const char* path = nullptr;
    BRIMZEL_TRY(resolve(name, path));
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISREG(info.st_mode)) return status::failed;
    size = static_cast<uint64_t>(info.st_size);
    return status::ok;
}

// What the copy back will need is found out first: a directory that cannot
// be opened to put the copy's entry on stable storage, or attributes that
// cannot be kept, and the file is not deleted.
status posix_platform::delete_file(text_view name, deleted_file& deleted) {
    const char* path = nullptr;
    BRIMZEL_TRY(resolve(name, path));
    BRIMZEL_TRY(record_file(path, deleted));
    BRIMZEL_TRY(can_commit_directory_of(path));
    return ok_if(unlink(path) == 0);
}

// The copy is filled from the run's own "temp.tf_", given the file's
// attributes and synced, all while the file is still there; only the check
// of the caller and the naming come after.
status posix_platform::prepare_copy(const copy_command& command, deleted_file& deleted,
                                    file_handle& copy, text_digest& holds) {
    copy = no_file;
    const char* destination = nullptr;
    BRIMZEL_TRY(resolve(command.destination, destination));
    BRIMZEL_TRY(record_file(destination, deleted));
    char directory[path_capacity];
    directory_of(destination, directory, sizeof directory);
    int file = open(directory, O_TMPFILE | O_RDWR | O_CLOEXEC, temporary_mode);
    if (file < 0 && !lacks_unnamed_files(errno)) return status::failed;
    if (file < 0) {
        deleted.copy_source = fcntl(descriptor_of(command.source_file), F_DUPFD_CLOEXEC, 0);
        return ok_if(deleted.copy_source >= 0);
    }
    status made = copy_with_digest(descriptor_of(command.source_file), file, writes_, holds);
    if (made == status::ok) made = restore_attributes(file, deleted);
    if (made == status::ok) made = ok_if(fsync(file) == 0);
    if (made == status::ok) made = can_name_copy(file, destination);
    if (made != status::ok) {
        ::close(file);
        return status::failed;
    }
    copy = file_of(file);
    return status::ok;
}

status posix_platform::find_command_interpreter() { return status::ok; }

// There is no command interpreter that speaks "copy" here, so the one command
// the program builds is carried out directly and no shell sees a name.
status posix_platform::run_copy_command(const copy_command& command, const deleted_file& deleted,
                                        file_handle copy) {
    const char* destination = nullptr;
    BRIMZEL_TRY(resolve(command.destination, destination));
    if (!copy.is_none()) {
        BRIMZEL_TRY(name_copy(descriptor_of(copy), destination));
        return commit_directory_of(destination, descriptor_of(copy));
    }
    if (deleted.copy_source < 0) return status::failed;
    int to = -1;
    status copied = create_named_copy(destination, deleted, to);
    if (copied == status::ok)
        copied = fill_copy(deleted.copy_source, to, {copy_buffer_, sizeof copy_buffer_});
    if (copied == status::ok && deleted.recorded) copied = restore_attributes(to, deleted);
    if (to >= 0 && close_file(to) != status::ok) copied = status::failed;
    ::close(deleted.copy_source);
    return copied;
}

void posix_platform::write_console(text_view bytes) { (void)write_all(STDOUT_FILENO, bytes); }

// The interrupt key is ignored, not handled: the program has no handler of
// its own, and the user's setting comes back once the text is safe. A
// hang-up, a termination or a quit is blocked instead, so that it is acted
// on, as the user or the system meant, once the text is safe.
void posix_platform::hold_interrupts() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    interrupts_held_ = sigaction(SIGINT, &ignore, &interrupt_setting_) == 0;
    sigset_t ends;
    sigemptyset(&ends);
    sigaddset(&ends, SIGHUP);
    sigaddset(&ends, SIGTERM);
    sigaddset(&ends, SIGQUIT);
    ends_held_ = pthread_sigmask(SIG_BLOCK, &ends, &signal_mask_) == 0;
}

void posix_platform::release_interrupts() {
    if (interrupts_held_) (void)sigaction(SIGINT, &interrupt_setting_, nullptr);
    interrupts_held_ = false;
    if (ends_held_) (void)pthread_sigmask(SIG_SETMASK, &signal_mask_, nullptr);
    ends_held_ = false;
}

}  // namespace brimzel::posix
