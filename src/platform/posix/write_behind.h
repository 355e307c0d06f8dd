// Writes that go on in a second thread while the run reads and patches the
// next blocks: the kernel's work of taking the bytes into the file is the
// largest part of a run, and it need not wait for the pass, nor the pass
// for it. Each write's bytes are copied first, so the caller may change
// them as soon as write() returns, as with a write of its own; a caller
// that reads the bytes from a file can read them straight into the next
// buffer (room(), then hand_over()) and spare that copy. The disk is
// asked to start writing them back every few megabytes, so that the commit
// which follows has less to wait for.
#pragma once

#include <pthread.h>

#include "../../backend_limits.h"
#include "../../status.h"
#include "../../text.h"
#include "posix_io.h"

namespace brimzel::posix {

class write_behind {
public:
    // What puts bytes into a file: every byte, or a failure.
    using write_function = status (*)(int file, text_view bytes);

    // `write_out` is write_all but where a test puts a write of its own.
    explicit write_behind(write_function write_out = write_all) : write_out_(write_out) {}
    write_behind(const write_behind&) = delete;
    write_behind& operator=(const write_behind&) = delete;
    ~write_behind();

    // Hands the bytes over to be written to `file` after what was handed
    // over before; a failure of an earlier write of the file shows here.
    [[nodiscard]] status write(int file, text_view bytes);

    // The buffer of the next write, for the caller to fill and then hand
    // over to be written to `file`; `room` is the caller's until then. A
    // failure of an earlier write of the file shows here.
    [[nodiscard]] status room(int file, byte_span& room);
    // Hands over the first `count` bytes of the buffer that room() gave.
    [[nodiscard]] status hand_over(int file, size_t count);

    // Waits until every byte handed over for `file` is in the file: ok when
    // all of them were written since the file was last finished.
    [[nodiscard]] status finish(int file);

private:
    // A queue of buffers, so that the writer always has the next one
    // waiting and never sleeps while the pass catches up.
    static constexpr size_t slot_count = 4;
    // Half of the largest write the pass makes, a block of lines with the
    // line carried over from the block before, so that one takes two slots.
    static constexpr size_t slot_size = (limits::file_block_size + max_text_size + 1) / 2;
    struct slot {
        uint8_t bytes[slot_size];
        size_t count = 0;
        int file = -1;
    };
    static_assert(slot_size > 0, "write() hands bytes over a slot at a time");

    [[nodiscard]] bool start_thread();
    [[nodiscard]] status wait_for_room(int file);
    void queue(int file, size_t count);
    void write_jobs();
    static void* run_writer(void* self);

    write_function write_out_;
    pthread_mutex_t lock_ = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t changed_ = PTHREAD_COND_INITIALIZER;
    pthread_t writer_{};
    bool started_ = false;
    bool start_tried_ = false;
    bool stopping_ = false;
    // Slots handed over and slots written since the start; the slots from
    // written_ to queued_ belong to the writer, the others to the caller.
    size_t queued_ = 0;
    size_t written_ = 0;
    // The file whose write failed since it was last finished, else -1.
    int failed_file_ = -1;
    writeback_steps writeback_;  // the writer's own
    slot slots_[slot_count];
};

}  // namespace brimzel::posix
