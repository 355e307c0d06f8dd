// Writes that go on in a second thread while the run reads and patches the
// next block: the kernel's work of taking the bytes into the file is the
// largest part of a run, and it need not wait for the pass, nor the pass
// for it. Each write's bytes are copied first, so the caller may change
// them as soon as write() returns, as with a write of its own.
#pragma once

#include <pthread.h>

#include "../../status.h"
#include "../../text.h"
#include "platform_limits.h"

namespace brimzel::posix {

class write_behind {
public:
    write_behind() = default;
    write_behind(const write_behind&) = delete;
    write_behind& operator=(const write_behind&) = delete;
    ~write_behind();

    // Hands the bytes over to be written to `file` after what was handed
    // over before; a failure of an earlier write of the file shows here.
    [[nodiscard]] status write(int file, text_view bytes);

    // Waits until every byte handed over for `file` is in the file: ok when
    // all of them were written since the file was last finished.
    [[nodiscard]] status finish(int file);

private:
    struct staging_buffer {
        uint8_t bytes[limits::file_block_size];
    };

    [[nodiscard]] bool start_thread();
    [[nodiscard]] status hand_over(int file, size_t count);
    void wait_until_idle();
    void write_jobs();
    static void* run_writer(void* self);

    pthread_mutex_t lock_ = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t changed_ = PTHREAD_COND_INITIALIZER;
    pthread_t writer_{};
    bool started_ = false;
    bool start_tried_ = false;
    bool stopping_ = false;
    // The job being written, when busy_.
    bool busy_ = false;
    int job_file_ = -1;
    size_t job_count_ = 0;
    const uint8_t* job_bytes_ = nullptr;
    // The file whose write failed since it was last finished, else -1.
    int failed_file_ = -1;
    // The buffer that is free for the next write while the other is written.
    size_t free_buffer_ = 0;
    staging_buffer buffers_[2];
};

}  // namespace brimzel::posix
