#include "posix_platform.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../asciz.h"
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

// Closing twice is never right, and after EINTR Linux has closed it already.
[[nodiscard]] status close_file(int file) { return ok_if(::close(file) == 0 || errno == EINTR); }

// Opens `path` with `flags` only to put it on stable storage.
[[nodiscard]] status sync_path(const char* path, int flags) {
    int file = open(path, flags | O_CLOEXEC);
    if (file < 0) return status::failed;
    bool synced = fsync(file) == 0;
    return close_file(file) == status::ok ? ok_if(synced) : status::failed;
}

// A directory is named by the part of `path` before its last separator.
[[nodiscard]] status commit_directory_of(const char* path) {
    char directory[path_capacity];
    directory_of(path, directory, sizeof directory);
    return sync_path(directory, O_RDONLY | O_DIRECTORY);
}

// Whether the directory of `path` can be opened, as commit_directory_of
// must open it once the file has been copied back there.
[[nodiscard]] status can_commit_directory_of(const char* path) {
    char directory[path_capacity];
    directory_of(path, directory, sizeof directory);
    int file = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (file < 0) return status::failed;
    return close_file(file);
}

[[nodiscard]] bool is_read_only(const struct stat& info) { return (info.st_mode & S_IWUSR) == 0; }

[[nodiscard]] bool is_same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The copy is made without a name in the destination's directory where the
// file system allows it (O_TMPFILE), and named only once every byte is in
// it, so that no run, from whatever directory, ever finds a part of a text
// under the name. Elsewhere it is created under its name at once, and
// read-only until every byte is in it, so that a run that finds a part of
// it cannot delete it as the named file.
[[nodiscard]] status create_copy(const char* destination, const deleted_file& deleted, int& file,
                                 bool& unnamed) {
    char directory[path_capacity];
    directory_of(destination, directory, sizeof directory);
    mode_t mode = deleted.recorded ? deleted.permissions & 0555 : 0666;
    file = open(directory, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    unnamed = file >= 0;
    if (!unnamed) {
        file = open(destination, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                    mode);
    }
    return ok_if(file >= 0);
}

// The finished copy gets what the deleted file's record holds.
[[nodiscard]] status finish_copy(int file, const deleted_file& deleted) {
    if (!deleted.recorded) return status::ok;
    return restore_attributes(file, deleted);
}

// Links the finished unnamed copy under `destination`, only where nothing
// is: by its descriptor where the process may (CAP_DAC_READ_SEARCH), else
// through its entry in /proc.
[[nodiscard]] status name_copy(int file, const char* destination) {
    if (linkat(file, "", AT_FDCWD, destination, AT_EMPTY_PATH) == 0) return status::ok;
    if (errno == EEXIST) return status::failed;
    char link[48];
    snprintf(link, sizeof link, "/proc/self/fd/%d", file);
    return ok_if(linkat(AT_FDCWD, link, AT_FDCWD, destination, AT_SYMLINK_FOLLOW) == 0);
}

// The kernel copies without the bytes coming up to the program where it can
// (copy_file_range); where the file systems do not allow that, the rest of
// the file goes through `buffer`. Both go on from the files' offsets.
[[nodiscard]] status copy_some(int from, int to, byte_span buffer, bool& in_kernel,
                               size_t& count) {
    constexpr size_t kernel_copy_size = writeback_step;
    if (in_kernel) {
        ssize_t copied;
        do {
            copied = copy_file_range(from, nullptr, to, nullptr, kernel_copy_size, 0);
        } while (copied < 0 && errno == EINTR);
        if (copied >= 0) {
            count = static_cast<size_t>(copied);
            return status::ok;
        }
        bool unsupported = errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
                           errno == EOPNOTSUPP || errno == EBADF;
        if (!unsupported) return status::failed;
        in_kernel = false;
    }
    BRIMZEL_TRY(read_some(from, buffer, count));
    return count == 0 ? status::ok : write_all(to, {buffer.data, count});
}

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
    return ok_if(wanted == mode || chmod(path, wanted) == 0);
}

// Emptied only once it is known to be a writable regular file other than
// `other`; its directory entry reaches the disk with its creation.
status posix_platform::open_for_writing(text_view name, file_handle other, file_handle& file) {
    const char* path = nullptr;
    BRIMZEL_TRY(resolve(name, path));
    int opened =
        open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (opened < 0) return status::failed;
    struct stat info;
    struct stat other_info;
    bool usable = fstat(opened, &info) == 0 && S_ISREG(info.st_mode) && !is_read_only(info) &&
                  (other.is_none() || (fstat(descriptor_of(other), &other_info) == 0 &&
                                       !is_same_file(info, other_info))) &&
                  ftruncate(opened, 0) == 0 && commit_directory_of(path) == status::ok;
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
    BRIMZEL_TRY(sync_path(path, O_RDONLY | O_NOFOLLOW | O_NOCTTY));
    return commit_directory_of(path);
}

// Closed even when a write handed over before failed, and that failure told.
status posix_platform::close(file_handle file) {
    status written = writes_.finish(descriptor_of(file));
    status closed = close_file(descriptor_of(file));
    return written == status::ok ? closed : written;
}

// What the copy back will need is found out first: a directory that cannot
// be opened to put the copy's entry on stable storage, or attributes that
// cannot be kept, and the file is not deleted.
status posix_platform::delete_file(text_view name, deleted_file& deleted) {
    const char* path = nullptr;
    BRIMZEL_TRY(resolve(name, path));
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISREG(info.st_mode) || is_read_only(info)) {
        return status::failed;
    }
    deleted = {};
    deleted.permissions = info.st_mode & 07777;
    deleted.owner = info.st_uid;
    deleted.group = info.st_gid;
    BRIMZEL_TRY(record_attributes(path, deleted));
    BRIMZEL_TRY(can_commit_directory_of(path));
    deleted.recorded = true;
    return ok_if(unlink(path) == 0);
}

status posix_platform::measure_file(text_view name, uint64_t& size) {
    const char* path = nullptr;
    BRIMZEL_TRY(resolve(name, path));
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISREG(info.st_mode)) return status::failed;
    size = static_cast<uint64_t>(info.st_size);
    return status::ok;
}

status posix_platform::find_command_interpreter() { return status::ok; }

// There is no command interpreter that speaks "copy" here, so the one command
// the program builds is carried out directly and no shell sees a name.
status posix_platform::run_copy_command(const copy_command& command, const deleted_file& deleted) {
    const char* source = nullptr;
    const char* destination = nullptr;
    BRIMZEL_TRY(resolve(command.source, source));
    BRIMZEL_TRY(resolve(command.destination, destination));
    return copy_file(source, destination, deleted);
}

status posix_platform::copy_file(const char* source, const char* destination,
                                 const deleted_file& deleted) {
    int from = open(source, O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (from < 0) return status::failed;
    int to = -1;
    bool unnamed = false;
    status copied = create_copy(destination, deleted, to, unnamed);
    bool in_kernel = true;
    writeback_steps writeback;
    while (copied == status::ok) {
        size_t count = 0;
        copied = copy_some(from, to, {copy_buffer_, sizeof copy_buffer_}, in_kernel, count);
        if (count == 0) break;
        writeback.wrote(to, count);
    }
    if (copied == status::ok) copied = finish_copy(to, deleted);
    if (copied == status::ok && unnamed) copied = name_copy(to, destination);
    if (to >= 0 && close_file(to) != status::ok) copied = status::failed;
    ::close(from);
    return copied;
}

void posix_platform::write_console(text_view bytes) { (void)write_all(STDOUT_FILENO, bytes); }

// Ignored, not handled: the program has no handler of its own, and the
// user's setting comes back once the text is safe.
void posix_platform::hold_interrupts() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    interrupts_held_ = sigaction(SIGINT, &ignore, &interrupt_setting_) == 0;
}

void posix_platform::release_interrupts() {
    if (interrupts_held_) (void)sigaction(SIGINT, &interrupt_setting_, nullptr);
    interrupts_held_ = false;
}

}  // namespace brimzel::posix
