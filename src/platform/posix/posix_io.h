// Whole writes and single reads on a file descriptor, EINTR retried, the
// pacing of writeback to the disk, and a directory's entries put on stable
// storage.
#pragma once

#include "../../status.h"
#include "../../text.h"

namespace brimzel::posix {

// Every byte written, or a failure.
[[nodiscard]] status write_all(int file, text_view bytes);

// The disk takes larger pieces faster: writeback is started once for every
// this many bytes written.
inline constexpr size_t writeback_step = 4 << 20;

// Counts what is written to a file and starts putting it on the disk,
// without waiting, once a step has gathered, so that a later commit has
// less to wait for. A no-op on memory file systems; nothing fails if the
// kernel cannot do it.
class writeback_steps {
public:
    void wrote(int file, size_t count);

private:
    int file_ = -1;
    size_t unstarted_ = 0;
};

// What one read gives; count 0 at the end of the file.
[[nodiscard]] status read_some(int file, byte_span into, size_t& count);

// Closing twice is never right, and after EINTR Linux has closed it already.
[[nodiscard]] status close_file(int file);

// The entries of the directory of `path` on stable storage. A directory is
// named by the part of `path` before its last separator. One this user may
// not read (mode 0300, 0333) cannot be opened to be synced: there the whole
// file system that holds `file_there`, a file in that directory, is synced
// instead.
[[nodiscard]] status commit_directory_of(const char* path, int file_there);

// Whether commit_directory_of can put an entry of the directory of `path`
// on stable storage once the file has been copied back there.
[[nodiscard]] status can_commit_directory_of(const char* path);

}  // namespace brimzel::posix
