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
#include "dos_layout.h"

namespace brimzel::dos {

// What the assembly routines work on (far_io.S), 32 KiB at segment:0.
struct far_file {
    static constexpr uint16_t none = BRIMZEL_FAR_NONE;
    uint16_t handle = none;
    uint16_t segment;
    uint16_t start;  // the first byte not yet read
    uint16_t count;  // the bytes held
};

// far_io.S reads a far_file by the offsets dos_layout.h gives.
static_assert(offsetof(far_file, handle) == BRIMZEL_FAR_HANDLE);
static_assert(offsetof(far_file, segment) == BRIMZEL_FAR_SEGMENT);
static_assert(offsetof(far_file, start) == BRIMZEL_FAR_START);
static_assert(offsetof(far_file, count) == BRIMZEL_FAR_COUNT);

// What brimzel_dos_read returns when DOS reports a failure.
inline constexpr uint32_t read_failed = BRIMZEL_READ_FAILED;

extern "C" {
[[gnu::regparm(0)]] uint32_t brimzel_dos_read(far_file* file, uint32_t handle, void* into,
                                              uint32_t size);
[[gnu::regparm(0)]] uint32_t brimzel_dos_write(far_file* file, uint32_t handle, const void* from,
                                               uint32_t size);
[[gnu::regparm(0)]] uint32_t brimzel_dos_flush(far_file* file, uint32_t handle);
}

class far_buffer {
public:
    static constexpr uint16_t size = BRIMZEL_FAR_SIZE;

    // Serves `handle` from the buffer at `segment`:0, unless it serves a
    // file already.
    void attach(uint16_t segment, uint32_t handle) {
        if (file_.handle != far_file::none) return;
        file_ = {static_cast<uint16_t>(handle), segment, 0, 0};
    }
    // True while the buffer serves a file.
    [[nodiscard]] bool attached() const { return file_.handle != far_file::none; }
    // Lets go of the file; unwritten bytes are dropped.
    void detach() { file_.handle = far_file::none; }
    void release(uint32_t handle) {
        if (file_.handle == handle) detach();
    }

    // The next bytes of `handle`; 0 at its end. False when DOS reports a
    // failure. Through the buffer, read a buffer at a time, when it serves
    // the file; else straight from DOS.
    [[nodiscard]] bool read(uint32_t handle, byte_span into, size_t& count) {
        uint32_t result = brimzel_dos_read(&file_, handle, into.data, into.size);
        count = result;
        return result != read_failed;
    }
    // False when DOS reports a failure or writes fewer bytes than given
    // (a full disk), now or while passing the buffer on. Through the buffer
    // when it serves the file; else straight to DOS.
    [[nodiscard]] bool write(uint32_t handle, text_view bytes) {
        return brimzel_dos_write(&file_, handle, bytes.data, bytes.size) == 0;
    }
    // Passes what is buffered for `handle` on to DOS; true at once when the
    // buffer does not serve it.
    [[nodiscard]] bool flush(uint32_t handle) { return brimzel_dos_flush(&file_, handle) == 0; }
    // Passes what is buffered on to DOS, then lets go of the file, whose
    // writes go straight to DOS from then on; keeps it when DOS fails.
    [[nodiscard]] bool flush_and_detach() {
        if (!flush(file_.handle)) return false;
        detach();
        return true;
    }

private:
    far_file file_;
};

}  // namespace brimzel::dos
