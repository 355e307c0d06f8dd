// The copy read back behind its writer: the digest is of every byte the file
// holds, told in steps or not at all, and of bytes past the last step too.
#include "platform/posix/copy_read_back.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "memory_platform.h"

namespace brimzel::posix {
namespace {

using testing::view_of;

std::string sample(size_t size) {
    std::string bytes;
    for (size_t i = 0; i < size; ++i) bytes += static_cast<char>((i * 31 + i / 1000) & 0xFF);
    return bytes;
}

text_digest digest_of(const std::string& bytes) {
    text_digest digest;
    digest.add(view_of(bytes));
    return digest;
}

struct step_case {
    const char* name;
    size_t step;        // bytes written between the reports; 0: none reported
    size_t unreported;  // bytes written after the last report
};

class copy_read_back_test : public ::testing::TestWithParam<step_case> {};

TEST_P(copy_read_back_test, digests_every_byte_the_copy_holds) {
    const step_case& c = GetParam();
    char pattern[] = "/tmp/bzreadback.XXXXXX";
    int file = mkstemp(pattern);
    ASSERT_GE(file, 0);
    unlink(pattern);
    const std::string bytes = sample(300 * 1000 + c.unreported);
    uint8_t buffer[4096];
    copy_read_back read_back({buffer, sizeof buffer});
    read_back.start(file);
    size_t written = 0;
    const size_t reported_part = bytes.size() - c.unreported;
    while (written < reported_part) {
        size_t part = c.step == 0 ? reported_part : std::min(c.step, reported_part - written);
        ASSERT_EQ(::write(file, bytes.data() + written, part), static_cast<ssize_t>(part));
        written += part;
        if (c.step != 0) read_back.copied(written);
    }
    ASSERT_EQ(::write(file, bytes.data() + written, c.unreported),
              static_cast<ssize_t>(c.unreported));
    text_digest holds;
    ASSERT_EQ(read_back.finish(holds), status::ok);
    ::close(file);
    EXPECT_TRUE(holds == digest_of(bytes));
    EXPECT_FALSE(holds == digest_of(bytes.substr(0, bytes.size() - 1)));
}

INSTANTIATE_TEST_SUITE_P(steps, copy_read_back_test,
                         ::testing::Values(step_case{"reported_in_steps", 7000, 0},
                                           step_case{"bytes_past_the_last_report", 65536, 1234},
                                           step_case{"nothing_reported", 0, 0}),
                         [](const ::testing::TestParamInfo<step_case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace brimzel::posix
