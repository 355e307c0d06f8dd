#include "write_behind.h"

#include <limits.h>
#include <signal.h>

#include "posix_io.h"

namespace brimzel::posix {
namespace {

// Enough for write_all and the thread's start; the default is megabytes.
// Machines with 64 KiB pages (arm64, ppc64el) take no stack under 128 KiB,
// and would refuse the thread, writing every block in the pass itself.
[[nodiscard]] size_t writer_stack_size() {
    constexpr size_t enough = 64 * 1024;
    const auto least = static_cast<size_t>(PTHREAD_STACK_MIN);
    return least > enough ? least : enough;
}

}  // namespace

write_behind::~write_behind() {
    if (!started_) return;
    pthread_mutex_lock(&lock_);
    stopping_ = true;
    pthread_cond_broadcast(&changed_);
    pthread_mutex_unlock(&lock_);
    pthread_join(writer_, nullptr);
}

// Signals stay with the main thread: the writer starts with all of them
// blocked, so the interrupt key's setting is the only one that counts.
bool write_behind::start_thread() {
    start_tried_ = true;
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    if (pthread_sigmask(SIG_SETMASK, &all, &previous) != 0) return false;
    pthread_attr_t attributes;
    bool created = false;
    if (pthread_attr_init(&attributes) == 0) {
        if (pthread_attr_setstacksize(&attributes, writer_stack_size()) == 0) {
            created = pthread_create(&writer_, &attributes, run_writer, this) == 0;
        }
        pthread_attr_destroy(&attributes);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    started_ = created;
    return created;
}

void* write_behind::run_writer(void* self) {
    static_cast<write_behind*>(self)->write_jobs();
    return nullptr;
}

void write_behind::write_jobs() {
    pthread_mutex_lock(&lock_);
    while (true) {
        while (written_ == queued_ && !stopping_) pthread_cond_wait(&changed_, &lock_);
        if (written_ == queued_) break;
        const slot& job = slots_[written_ % slot_count];
        // After a failed write nothing more goes to that file: what it holds
        // stays the start of what was handed over, without a gap.
        bool failed_before = failed_file_ == job.file;
        pthread_mutex_unlock(&lock_);
        status written =
            failed_before ? status::failed : write_out_(job.file, {job.bytes, job.count});
        if (written == status::ok) writeback_.wrote(job.file, job.count);
        pthread_mutex_lock(&lock_);
        if (written != status::ok) failed_file_ = job.file;
        ++written_;
        pthread_cond_broadcast(&changed_);
    }
    pthread_mutex_unlock(&lock_);
}

// The next slot is the caller's once the writer is done with it; the writer
// does not touch it again until it is handed over.
status write_behind::wait_for_room(int file) {
    pthread_mutex_lock(&lock_);
    while (queued_ - written_ == slot_count) pthread_cond_wait(&changed_, &lock_);
    bool failed_before = failed_file_ == file;
    pthread_mutex_unlock(&lock_);
    return ok_if(!failed_before);
}

void write_behind::queue(int file, size_t count) {
    slot& next = slots_[queued_ % slot_count];
    next.count = count;
    next.file = file;
    pthread_mutex_lock(&lock_);
    ++queued_;
    pthread_cond_broadcast(&changed_);
    pthread_mutex_unlock(&lock_);
}

status write_behind::write(int file, text_view bytes) {
    // Without a second thread the bytes are written here and now.
    if (!started_ && (start_tried_ || !start_thread())) return write_out_(file, bytes);
    while (!bytes.empty()) {
        text_view part = bytes.substr(0, slot_size);
        BRIMZEL_TRY(wait_for_room(file));
        copy_bytes(slots_[queued_ % slot_count].bytes, part);
        queue(file, part.size);
        bytes = bytes.from(part.size);
    }
    return status::ok;
}

// Without a second thread every slot is the caller's: its bytes are written
// when they are handed over.
status write_behind::room(int file, byte_span& room) {
    if (!started_ && !start_tried_) (void)start_thread();
    if (started_) BRIMZEL_TRY(wait_for_room(file));
    room = {slots_[queued_ % slot_count].bytes, slot_size};
    return status::ok;
}

status write_behind::hand_over(int file, size_t count) {
    if (!started_) return write_out_(file, {slots_[queued_ % slot_count].bytes, count});
    queue(file, count);
    return status::ok;
}

status write_behind::finish(int file) {
    if (!started_) return status::ok;
    pthread_mutex_lock(&lock_);
    while (written_ != queued_) pthread_cond_wait(&changed_, &lock_);
    bool failed = failed_file_ == file;
    if (failed) failed_file_ = -1;
    pthread_mutex_unlock(&lock_);
    return ok_if(!failed);
}

}  // namespace brimzel::posix
