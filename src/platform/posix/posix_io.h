// Whole writes and single reads on a file descriptor, EINTR retried.
#pragma once

#include "../../status.h"
#include "../../text.h"

namespace brimzel::posix {

// Every byte written, or a failure.
[[nodiscard]] status write_all(int file, text_view bytes);

// Starts putting what was written to `file` on the disk without waiting,
// so that a later commit has less to wait for; a no-op on memory file
// systems, and nothing fails if the kernel cannot do it.
void start_writeback(int file);

// The disk takes larger pieces faster: writeback is started once for every
// this many bytes written.
inline constexpr size_t writeback_step = 4 << 20;

// What one read gives; count 0 at the end of the file.
[[nodiscard]] status read_some(int file, byte_span into, size_t& count);

}  // namespace brimzel::posix
