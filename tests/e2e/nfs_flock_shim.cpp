// Preloaded into the program: file systems that lock or keep modes otherwise
// than a local disk, chosen by BRIMZEL_SHIM_MODE:
//   - unset: flock as Linux's NFS client gives it, done with a record lock,
//     which a descriptor not open for writing cannot take (EBADF);
//   - "nolock": no lock of any kind, as NFS without a lock manager: flock
//     and every record lock give ENOLCK;
//   - "ntfs": as ntfs-3g with its defaults: chmod takes the change, returns
//     0 and keeps nothing, and there are no unnamed files (O_TMPFILE).
// Each refusal is noted in the file BRIMZEL_SHIM_LOG names, so that a test
// knows the refusal was met.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool mode_is(const char* wanted) {
    const char* mode = getenv("BRIMZEL_SHIM_MODE");
    return mode != nullptr && strcmp(mode, wanted) == 0;
}

void note(const char* what) {
    const char* log = getenv("BRIMZEL_SHIM_LOG");
    if (log == nullptr) return;
    int noted = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (noted < 0) return;
    (void)!write(noted, what, strlen(what));
    (void)!write(noted, "\n", 1);
    close(noted);
}

template <typename Call>
Call real(const char* name) {
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

[[nodiscard]] bool is_record_lock(int command) {
    return command == F_SETLK || command == F_SETLKW || command == F_OFD_SETLK ||
           command == F_OFD_SETLKW;
}

int shim_fcntl(const char* name, int file, int command, void* argument) {
    if (mode_is("nolock") && is_record_lock(command)) {
        note("ENOLCK");
        errno = ENOLCK;
        return -1;
    }
    using fcntl_call = int (*)(int, int, ...);
    static fcntl_call call = real<fcntl_call>(name);
    return call(file, command, argument);
}

int shim_open(const char* name, int directory, const char* path, int flags, mode_t mode) {
    if (mode_is("ntfs") && (flags & O_TMPFILE) == O_TMPFILE) {
        note("EOPNOTSUPP");
        errno = EOPNOTSUPP;
        return -1;
    }
    using openat_call = int (*)(int, const char*, int, ...);
    static openat_call call = real<openat_call>(name);
    return call(directory, path, flags, mode);
}

}  // namespace

// The C library declares these with reserved names (__fd, __operation).
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" int flock(int file, int operation) {
    if (mode_is("nolock")) {
        note("ENOLCK");
        errno = ENOLCK;
        return -1;
    }
    int flags = fcntl(file, F_GETFL);
    if (!mode_is("ntfs") && flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) {
        note("EBADF");
        errno = EBADF;
        return -1;
    }
    using flock_call = int (*)(int, int);
    static flock_call call = real<flock_call>("flock");
    return call(file, operation);
}

extern "C" int fcntl(int file, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    return shim_fcntl("fcntl", file, command, argument);
}

extern "C" int fcntl64(int file, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    return shim_fcntl("fcntl64", file, command, argument);
}

extern "C" int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = va_arg(arguments, mode_t);
    va_end(arguments);
    return shim_open("openat", AT_FDCWD, path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = va_arg(arguments, mode_t);
    va_end(arguments);
    return shim_open("openat64", AT_FDCWD, path, flags, mode);
}

extern "C" int openat(int directory, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = va_arg(arguments, mode_t);
    va_end(arguments);
    return shim_open("openat", directory, path, flags, mode);
}

extern "C" int openat64(int directory, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = va_arg(arguments, mode_t);
    va_end(arguments);
    return shim_open("openat64", directory, path, flags, mode);
}

extern "C" int chmod(const char* path, mode_t mode) {
    if (mode_is("ntfs")) {
        note("chmod kept nothing");
        return 0;
    }
    using chmod_call = int (*)(const char*, mode_t);
    static chmod_call call = real<chmod_call>("chmod");
    return call(path, mode);
}

extern "C" int fchmod(int file, mode_t mode) {
    if (mode_is("ntfs")) {
        note("chmod kept nothing");
        return 0;
    }
    using fchmod_call = int (*)(int, mode_t);
    static fchmod_call call = real<fchmod_call>("fchmod");
    return call(file, mode);
}
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
