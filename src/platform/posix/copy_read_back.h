// The digest of what a copy holds, read back from the copy while it is being
// made: a second thread reads behind the copy, so that the check costs the
// run hardly any time of its own.
#pragma once

#include <pthread.h>
#include <stdint.h>

#include "../../status.h"
#include "../../text.h"
#include "../../text_digest.h"

namespace brimzel::posix {

class copy_read_back {
public:
    // Reads into `buffer`, which nothing else uses until finish() returns.
    explicit copy_read_back(byte_span buffer) : buffer_(buffer) {}
    copy_read_back(const copy_read_back&) = delete;
    copy_read_back& operator=(const copy_read_back&) = delete;
    ~copy_read_back();

    // Starts reading back the copy open at `file` from its start. Without a
    // second thread nothing is read until finish().
    void start(int file);

    // The copy now holds its first `size` bytes.
    void copied(uint64_t size);

    // Reads back what is left, to the copy's end: ok, with `holds` the
    // digest of every byte the copy holds, once all of them were read.
    [[nodiscard]] status finish(text_digest& holds);

private:
    static void* run(void* self);
    void read_behind();
    // Reads from where it stopped up to `end`, or to the file's end for
    // none; false when a read fails.
    [[nodiscard]] bool read_to(uint64_t end, bool to_the_end);

    byte_span buffer_;
    int file_ = -1;
    pthread_mutex_t lock_ = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t changed_ = PTHREAD_COND_INITIALIZER;
    pthread_t reader_{};
    bool started_ = false;
    bool done_ = false;
    uint64_t copied_ = 0;
    // The reader's own while it runs, the caller's after it is joined.
    uint64_t read_ = 0;
    bool failed_ = false;
    text_digest digest_;
};

}  // namespace brimzel::posix
