// Whole writes and single reads on a file descriptor, EINTR retried, and
// the pacing of writeback to the disk.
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

}  // namespace brimzel::posix
