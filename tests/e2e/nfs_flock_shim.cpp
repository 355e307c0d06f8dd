// Preloaded into the program: flock as Linux's NFS client gives it, done
// with a record lock, which a descriptor not open for writing cannot take
// (EBADF). Each refusal is noted in the file BRIMZEL_SHIM_LOG names, so that
// a test knows the refusal was met.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

// The C library declares it with reserved names (__fd, __operation).
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int flock(int file, int operation) {
    int flags = fcntl(file, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) {
        if (const char* log = getenv("BRIMZEL_SHIM_LOG")) {
            int noted = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (noted >= 0) {
                (void)!write(noted, "EBADF\n", 6);
                close(noted);
            }
        }
        errno = EBADF;
        return -1;
    }
    using flock_call = int (*)(int, int);
    static flock_call real = reinterpret_cast<flock_call>(dlsym(RTLD_NEXT, "flock"));
    return real(file, operation);
}
