// The usage and version requests, in the spelling of the backend whose
// limits the core was built with, against the tails that only look like them.
#include "help_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brimzel_backend/help_texts.h"
#include "memory_platform.h"
#include "run_driver.h"

namespace brimzel {
namespace {

using testing::memory_platform;
using testing::string_of;
using testing::view_of;

const std::string usage = string_of(help_texts::usage);
const std::string usage_request = string_of(help_texts::usage_request);
const std::string version_request = string_of(help_texts::version_request);
const std::string version_answer =
    string_of(help_texts::version_prefix) + BRIMZEL_TEST_VERSION + string_of(help_texts::line_end);

std::string console_after(const std::string& tail) {
    memory_platform system;
    system.tail = tail;
    EXPECT_EQ(run_patcher(system), exit_success) << tail;
    EXPECT_TRUE(system.events.empty()) << tail;
    return system.console;
}

TEST(help_request, answers_the_usage_request_however_it_is_padded) {
    for (const std::string& tail :
         {usage_request, " " + usage_request, usage_request + "  ", usage_request + "\rJUNK",
          std::string("   ") + usage_request + std::string("\0x", 2)}) {
        EXPECT_EQ(console_after(tail), usage) << tail;
    }
}

// DOS takes no version request: there "--version" names a file like any word.
TEST(help_request, answers_the_version_request_where_the_backend_has_one) {
    memory_platform system;
    system.tail = " --version ";
    if (version_request.empty()) {
        EXPECT_EQ(run_patcher(system), exit_failure);
        EXPECT_EQ(system.console, "Brimzel error...\r\n");
        return;
    }
    EXPECT_EQ(version_request, "--version");
    EXPECT_EQ(run_patcher(system), exit_success);
    EXPECT_EQ(system.console, version_answer);
    EXPECT_TRUE(system.events.empty());
}

// Anything more, less or otherwise is a run, and fails as the run would.
TEST(help_request, leaves_every_other_tail_to_the_run) {
    std::vector<std::string> tails = {"",
                                      "   ",
                                      usage_request + " x",
                                      "x " + usage_request,
                                      usage_request + "\t",
                                      "\t" + usage_request,
                                      usage_request.substr(1),
                                      usage_request + usage_request};
    std::string capitals;
    for (char c : usage_request) capitals += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (capitals != usage_request) tails.push_back(capitals);
    if (!version_request.empty()) tails.push_back(version_request + " " + usage_request);
    for (const std::string& tail : tails) {
        memory_platform system;
        system.tail = tail;
        EXPECT_FALSE(answer_help_request(system, view_of(tail))) << tail;
        EXPECT_EQ(system.console, "") << tail;
        EXPECT_EQ(run_patcher(system), exit_failure) << tail;
        EXPECT_EQ(system.console, "Brimzel error...\r\n") << tail;
    }
}

// A file may bear the request's name: only the bare request is answered.
TEST(help_request, patches_a_file_named_as_the_request_when_fields_follow) {
    memory_platform system;
    system.tail = "--help a b";
    system.files["--HELP"].bytes = "A\r\n";
    EXPECT_EQ(run_patcher(system), exit_success);
    EXPECT_EQ(system.console, "");
    EXPECT_EQ(system.files["--HELP"].bytes, "B\r\n");
}

}  // namespace
}  // namespace brimzel
