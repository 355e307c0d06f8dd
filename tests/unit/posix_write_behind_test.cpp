// The writes handed to the second thread land in order and whole, and a
// write that fails there is told at the next write or at the finish, with
// nothing written to that file after it.
#include "platform/posix/write_behind.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "backend_limits.h"
#include "memory_platform.h"

namespace brimzel::posix {
namespace {

using testing::view_of;

class scratch_file {
public:
    scratch_file() {
        char pattern[] = "/tmp/bzwrite.XXXXXX";
        file = mkstemp(pattern);
        path = pattern;
    }
    ~scratch_file() {
        if (file >= 0) ::close(file);
        unlink(path.c_str());
    }
    [[nodiscard]] std::string bytes() const {
        std::string read_back;
        char block[4096];
        int in = open(path.c_str(), O_RDONLY);
        for (ssize_t got; (got = ::read(in, block, sizeof block)) > 0;)
            read_back.append(block, static_cast<size_t>(got));
        ::close(in);
        return read_back;
    }

    int file = -1;
    std::string path;
};

TEST(write_behind, writes_land_in_order_and_whole) {
    // Pieces of one byte, of just under, at and over a buffer of the queue, and
    // of several buffers: a byte lost, doubled or moved shows in the text.
    const size_t block = limits::file_block_size;
    auto writes = std::make_unique<write_behind>();
    scratch_file scratch;
    std::string expected;
    int piece_number = 0;
    for (size_t size :
         {size_t{1}, block - 1, block, block + 1, size_t{7}, 3 * block + 5, size_t{0}}) {
        std::string piece;
        for (size_t i = 0; i < size; ++i)
            piece += static_cast<char>('A' + (piece_number + i / 1000) % 26);
        ++piece_number;
        expected += piece;
        ASSERT_EQ(writes->write(scratch.file, view_of(piece)), status::ok);
        // The caller's bytes are its own again as soon as write returns.
        piece.assign(piece.size(), '#');
    }
    ASSERT_EQ(writes->finish(scratch.file), status::ok);
    EXPECT_EQ(scratch.bytes(), expected);
}

// Bytes put straight into the writer's buffers, between writes of the
// caller's own: each piece lands after the one before, whether it fills its
// buffer or not, and a buffer filled again while the others are under way
// holds only the new bytes.
TEST(write_behind, buffers_filled_in_place_land_in_order_between_writes) {
    auto writes = std::make_unique<write_behind>();
    scratch_file scratch;
    std::string expected;
    for (int piece_number = 0; piece_number < 12; ++piece_number) {
        if (piece_number % 3 == 2) {
            const std::string own(999, static_cast<char>('a' + piece_number));
            expected += own;
            ASSERT_EQ(writes->write(scratch.file, view_of(own)), status::ok);
            continue;
        }
        byte_span room;
        ASSERT_EQ(writes->room(scratch.file, room), status::ok);
        ASSERT_GT(room.size, size_t{1000});
        const size_t count = piece_number % 3 == 0 ? room.size : 1000 + piece_number;
        for (size_t i = 0; i < count; ++i) {
            room.data[i] = static_cast<uint8_t>('A' + (piece_number + i / 4096) % 26);
        }
        expected.append(reinterpret_cast<const char*>(room.data), count);
        ASSERT_EQ(writes->hand_over(scratch.file, count), status::ok);
    }
    ASSERT_EQ(writes->finish(scratch.file), status::ok);
    EXPECT_EQ(scratch.bytes(), expected);
}

// A write that failed shows when the next buffer is asked for, so that a
// caller filling buffers stops at the first failure; the finish tells it
// too.
TEST(write_behind, a_failed_write_shows_when_the_next_buffer_is_asked_for) {
    auto writes = std::make_unique<write_behind>();
    scratch_file read_only;
    ::close(read_only.file);
    read_only.file = open(read_only.path.c_str(), O_RDONLY);  // every write fails
    status asked = status::ok;
    for (int piece = 0; piece < 8 && asked == status::ok; ++piece) {
        byte_span room;
        asked = writes->room(read_only.file, room);
        if (asked == status::ok) asked = writes->hand_over(read_only.file, 100);
        // The writer has had time to fail by the time the next is asked for.
        if (piece == 0) usleep(100 * 1000);
    }
    EXPECT_EQ(asked, status::failed);
    EXPECT_EQ(writes->finish(read_only.file), status::failed);
}

TEST(write_behind, a_failed_write_is_told_and_then_forgotten_at_the_finish) {
    auto writes = std::make_unique<write_behind>();
    scratch_file good;
    scratch_file read_only;
    ::close(read_only.file);
    read_only.file = open(read_only.path.c_str(), O_RDONLY);  // every write fails
    const std::string piece(1000, 'x');
    // The first write is handed over before it can fail; it must show by
    // the second write or the finish, and the finish must say so.
    status second = status::ok;
    ASSERT_EQ(writes->write(read_only.file, view_of(piece)), status::ok);
    second = writes->write(read_only.file, view_of(piece));
    status finished = writes->finish(read_only.file);
    EXPECT_TRUE(second == status::failed || finished == status::failed);
    EXPECT_EQ(finished, status::failed);
    // After the finish, writes to another file go on as before.
    ASSERT_EQ(writes->write(good.file, view_of(piece)), status::ok);
    ASSERT_EQ(writes->finish(good.file), status::ok);
    EXPECT_EQ(good.bytes(), piece);
}

// A write of the writer's own in place of the kernel's: the first call
// waits until the test lets it go, then fails; every later call is kept.
struct injected_writes {
    std::mutex lock;
    std::condition_variable changed;
    bool first_started = false;
    bool first_may_fail = false;
    size_t calls = 0;
    std::vector<std::string> kept;
};
injected_writes injected;

status fail_the_first_write(int, text_view bytes) {
    std::unique_lock<std::mutex> hold(injected.lock);
    if (++injected.calls == 1) {
        injected.first_started = true;
        injected.changed.notify_all();
        injected.changed.wait(hold, [] { return injected.first_may_fail; });
        return status::failed;
    }
    injected.kept.push_back(testing::string_of(bytes));
    return status::ok;
}

// A write queued while an earlier one of the same file is failing must be
// dropped, or the file would hold a gap where the failed bytes belonged,
// with later bytes after it; the finish tells the failure, and forgets it.
TEST(write_behind, nothing_more_is_written_to_a_file_after_a_failed_write) {
    auto writes = std::make_unique<write_behind>(fail_the_first_write);
    const int file = 7;  // only ever handed to the injected write
    const std::string first(100, 'a');
    const std::string second(100, 'b');
    const std::string third(100, 'c');
    ASSERT_EQ(writes->write(file, view_of(first)), status::ok);
    {
        std::unique_lock<std::mutex> hold(injected.lock);
        injected.changed.wait(hold, [] { return injected.first_started; });
    }
    // Handed over while the first write is under way, before it fails.
    ASSERT_EQ(writes->write(file, view_of(second)), status::ok);
    {
        std::lock_guard<std::mutex> hold(injected.lock);
        injected.first_may_fail = true;
    }
    injected.changed.notify_all();
    EXPECT_EQ(writes->finish(file), status::failed);
    EXPECT_EQ(injected.kept, std::vector<std::string>{})
        << "bytes were written after the failed write";

    ASSERT_EQ(writes->write(file, view_of(third)), status::ok);
    EXPECT_EQ(writes->finish(file), status::ok);
    EXPECT_EQ(injected.kept, std::vector<std::string>{third});
}

}  // namespace
}  // namespace brimzel::posix
