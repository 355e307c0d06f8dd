// One file's reads or writes gathered in memory past the program's 64 KiB,
// so that they reach DOS in large pieces: each INT 21h call costs far more
// than the bytes it moves, and the program's own segment has no room for
// large buffers. What the platform's callers see is unchanged: the bytes
// of a read are the file's next ones, and a write's bytes reach the file in
// order, all of them before the file is committed or closed.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "../../text.h"

namespace brimzel::dos {

class far_buffer {
public:
    // Serves `handle` from `size` bytes at `segment`:0 (at most 0xFFF0).
    void attach(uint16_t segment, uint16_t size, uint32_t handle);
    // Lets go of the file; unwritten bytes are dropped.
    void detach() { attached_ = false; }
    [[nodiscard]] bool serves(int32_t handle) const {
        return attached_ && static_cast<uint32_t>(handle) == handle_;
    }

    // The next bytes of the file, read from DOS a buffer at a time; 0 at
    // its end. False when DOS reports a failure.
    [[nodiscard]] bool read(byte_span into, size_t& count);
    // False when DOS reports a failure or writes fewer bytes than given
    // (a full disk) while passing the buffer on.
    [[nodiscard]] bool write(text_view bytes);
    // Passes what is buffered on to DOS.
    [[nodiscard]] bool flush();

private:
    uint32_t handle_;
    uint16_t segment_;
    uint16_t size_;
    uint16_t start_;
    uint16_t count_;
    bool attached_ = false;
};

}  // namespace brimzel::dos
