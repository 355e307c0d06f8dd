/*
 * Digests a growing file behind its writer. The caller runs start, then copied with the total so
 * far as the file grows, then finish; the thread sleeps on changed_ until copied_ passes read_,
 * and reads up to there. While the thread lives, lock_ guards copied_, done_ and failed_, whereas
 * read_ and digest_ are the thread's alone until the join. If no thread could be started, copied
 * does nothing and finish reads the whole file itself.
 */
#include "copy_read_back.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

namespace brimzel::posix {

copy_read_back::~copy_read_back() {
    if (!started_) return;
    pthread_mutex_lock(&lock_);
    done_ = true;
    pthread_cond_broadcast(&changed_);
    pthread_mutex_unlock(&lock_);
    pthread_join(reader_, nullptr);
}

// Signals stay with the main thread, as with the writer of the pass.
void copy_read_back::start(int file) {
    file_ = file;
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    // A new thread inherits the mask in force at pthread_create, so signals are blocked before
    // that call and the old mask comes back after it.
    if (pthread_sigmask(SIG_SETMASK, &all, &previous) != 0) return;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) == 0) {
        constexpr size_t enough = 64 * 1024;
        const auto least = static_cast<size_t>(PTHREAD_STACK_MIN);
        if (pthread_attr_setstacksize(&attributes, least > enough ? least : enough) == 0) {
            started_ = pthread_create(&reader_, &attributes, run, this) == 0;
        }
        pthread_attr_destroy(&attributes);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void* copy_read_back::run(void* self) {
    static_cast<copy_read_back*>(self)->read_behind();
    return nullptr;
}

void copy_read_back::copied(uint64_t size) {
    if (!started_) return;
    pthread_mutex_lock(&lock_);
    copied_ = size;
    pthread_cond_broadcast(&changed_);
    pthread_mutex_unlock(&lock_);
}

bool copy_read_back::read_to(uint64_t end, bool to_the_end) {
    while (to_the_end || read_ < end) {
        uint64_t left = to_the_end ? buffer_.size : end - read_;
        size_t size = left < buffer_.size ? static_cast<size_t>(left) : buffer_.size;
        ssize_t got;
        do {
            got = pread(file_, buffer_.data, size, static_cast<off_t>(read_));
        } while (got < 0 && errno == EINTR);
        if (got < 0) return false;
        // Ending short of `end` is a failure: told of 1000 bytes where the file holds 700, the
        // second read gets 0. For finish it is the normal end.
        if (got == 0) return to_the_end;
        digest_.add({buffer_.data, static_cast<size_t>(got)});
        read_ += static_cast<uint64_t>(got);
    }
    return true;
}

void copy_read_back::read_behind() {
    pthread_mutex_lock(&lock_);
    while (true) {
        while (read_ == copied_ && !done_) pthread_cond_wait(&changed_, &lock_);
        // done_ alone does not stop the loop: bytes already announced are read first, and only a
        // failed read leaves some of them.
        if (read_ == copied_ || failed_) break;
        uint64_t end = copied_;
        pthread_mutex_unlock(&lock_);
        bool read = read_to(end, false);
        pthread_mutex_lock(&lock_);
        if (!read) failed_ = true;
    }
    pthread_mutex_unlock(&lock_);
}

// Whatever the copy holds past what it was said to hold is read too, so
// that the digest is of the whole file.
status copy_read_back::finish(text_digest& holds) {
    if (started_) {
        pthread_mutex_lock(&lock_);
        done_ = true;
        pthread_cond_broadcast(&changed_);
        pthread_mutex_unlock(&lock_);
        pthread_join(reader_, nullptr);
        // Keeps the destructor from joining the same thread again.
        started_ = false;
    }
    if (failed_ || !read_to(0, true)) return status::failed;
    holds = digest_;
    return status::ok;
}

}  // namespace brimzel::posix
