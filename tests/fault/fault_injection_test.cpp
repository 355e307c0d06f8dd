// One real patch on disk, run again and again with the Nth platform
// operation failing, for every N the run reaches: whatever fails, the user
// sees the message once, the status is 1, and the text is whole. Also the
// POSIX platform's own edges that only a real disk and process show.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backend_limits.h"
#include "failing_platform.h"
#include "platform/asciz.h"
#include "platform/posix/posix_platform.h"
#include "run_driver.h"

namespace brimzel {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Several input and output blocks, so that reads and writes in the middle of
// the file are tried too.
std::string many_lines(const std::string& token) {
    std::string text;
    for (int i = 0; text.size() < 3 * limits::file_block_size + 100; ++i) {
        text += "LINE " + std::to_string(i) + (i % 8 == 0 ? " " + token : "") +
                std::string(40, 'X') + "\r\n";
    }
    return text;
}

class scratch_directory {
public:
    scratch_directory() {
        char pattern[] = "/tmp/bzfault.XXXXXX";
        path_ = mkdtemp(pattern);
        previous_ = fs::current_path();
        fs::current_path(path_);
    }
    ~scratch_directory() {
        fs::current_path(previous_);
        fs::remove_all(path_);
    }
    [[nodiscard]] const fs::path& path() const { return path_; }

private:
    fs::path path_;
    fs::path previous_;
};

struct run_outcome {
    int exit_status;
    std::string console;
    bool reached_failure;
    std::string failed_operation;
};

run_outcome run_failing_at(size_t operation) {
    const char* arguments[] = {"brimzel", "data.txt", "old1", "new2"};
    auto real = std::make_unique<posix::posix_platform>(4, arguments);
    testing::failing_platform system(*real, operation);
    int exit_status = run_patcher(system);
    return {exit_status, system.console, system.failed_one(), system.failed_operation};
}

TEST(fault_injection, every_failing_operation_leaves_the_text_whole) {
    const std::string original = many_lines("OLD1");
    const std::string patched = many_lines("NEW2");
    std::set<std::string> failed;
    size_t operation = 1;
    for (;; ++operation) {
        scratch_directory directory;
        write_file("data.txt", original);
        run_outcome outcome = run_failing_at(operation);
        if (!outcome.reached_failure) {
            EXPECT_EQ(outcome.exit_status, 0);
            EXPECT_EQ(outcome.console, "");
            EXPECT_EQ(read_file("data.txt"), patched);
            EXPECT_FALSE(fs::exists("temp.tf_"));
            break;
        }
        SCOPED_TRACE("operation " + std::to_string(operation) + ", " + outcome.failed_operation);
        failed.insert(outcome.failed_operation);
        bool temporary_whole = fs::exists("temp.tf_") && read_file("temp.tf_") == patched;
        if (outcome.exit_status == 0) {
            // Failed after the file was replaced and committed: a success,
            // with at most a "temp.tf_" of the same text left.
            EXPECT_EQ(outcome.console, "");
            EXPECT_EQ(read_file("data.txt"), patched);
            EXPECT_TRUE(!fs::exists("temp.tf_") || temporary_whole);
        } else {
            // A run that reports a failure has not replaced the file.
            EXPECT_EQ(outcome.exit_status, 1);
            EXPECT_EQ(outcome.console, "Brimzel error...\r\n");
            bool named_whole = fs::exists("data.txt") && read_file("data.txt") == original;
            EXPECT_TRUE(named_whole || temporary_whole);
        }
        ASSERT_LT(operation, 1000u) << "the run never ends";
    }
    // Every operation a run makes was failed at least once, from the claim
    // through the reads and writes to each step of the replacing stage.
    EXPECT_EQ(failed, (std::set<std::string>{"read_command_tail", "claim_temporary_file",
                                             "measure_full_path", "open_for_reading",
                                             "open_for_writing", "read", "write", "commit",
                                             "close", "find_command_interpreter", "set_read_only",
                                             "prepare_copy", "delete_file", "run_copy_command"}));
    std::printf("a whole run makes %zu operations; each failed once in turn\n", operation - 1);
}

// Descriptor 0 is a file like any other once standard input is closed: the
// handle of a file open there is not the empty handle, so the same-file
// check still refuses to empty it, while the empty handle names no file.
TEST(posix_platform, keeps_the_empty_handle_apart_from_descriptor_0) {
    scratch_directory directory;
    write_file("data.txt", "OLD1\r\n");
    const char* arguments[] = {"brimzel"};
    auto system = std::make_unique<posix::posix_platform>(1, arguments);
    int saved_input = dup(STDIN_FILENO);
    ASSERT_GE(saved_input, 0);
    ::close(STDIN_FILENO);
    file_handle input;
    status opened = system->open_for_reading(literal("DATA.TXT"), input);
    bool at_zero = fcntl(STDIN_FILENO, F_GETFD) != -1;
    file_handle output;
    status same = opened == status::ok
                      ? system->open_for_writing(literal("data.txt"), input, output)
                      : status::ok;
    if (opened == status::ok) (void)system->close(input);
    dup2(saved_input, STDIN_FILENO);
    ::close(saved_input);

    ASSERT_EQ(opened, status::ok);
    EXPECT_TRUE(at_zero) << "the named file was not opened as descriptor 0";
    EXPECT_FALSE(input.is_none());
    EXPECT_EQ(same, status::failed);
    EXPECT_EQ(read_file("data.txt"), "OLD1\r\n");
    // The run's two names are taken: a platform of its own for a third.
    auto next = std::make_unique<posix::posix_platform>(1, arguments);
    ASSERT_EQ(next->open_for_writing(literal("temp.tf_"), no_file, output), status::ok);
    EXPECT_EQ(next->close(output), status::ok);
}

// Each of a run's two names keeps the spelling found for it first, however
// many other names are asked for after it: they are refused, and none
// pushes a kept one out. Found again, each would now match two entries.
TEST(posix_platform, keeps_each_names_spelling_for_the_whole_run) {
    scratch_directory directory;
    write_file("data.txt", "OLD1\r\n");
    write_file("temp.tf_", "");
    const char* arguments[] = {"brimzel"};
    auto system = std::make_unique<posix::posix_platform>(1, arguments);
    // The whole of a short file, or "refused".
    auto contents = [&system](text_view name) -> std::string {
        file_handle file;
        if (system->open_for_reading(name, file) != status::ok) return "refused";
        uint8_t bytes[64];
        size_t count = 0;
        status read = system->read(file, {bytes, sizeof bytes}, count);
        (void)system->close(file);
        return read == status::ok ? std::string(reinterpret_cast<char*>(bytes), count) : "refused";
    };
    ASSERT_EQ(contents(literal("DATA.TXT")), "OLD1\r\n");
    ASSERT_EQ(contents(literal("temp.tf_")), "");
    write_file("Data.txt", "XX");
    write_file("Temp.tf_", "XX");
    for (const char* other : {"A.TXT", "B.TXT", "C.TXT", "D.TXT", "E.TXT"}) {
        write_file(other, "");
        EXPECT_EQ(contents(view_of_asciz(other)), "refused") << other;
    }
    EXPECT_EQ(contents(literal("DATA.TXT")), "OLD1\r\n") << "DATA.TXT lost the spelling data.txt";
    EXPECT_EQ(contents(literal("temp.tf_")), "") << "temp.tf_ was pushed out by a refused name";
}

TEST(interrupt_key, cannot_stop_the_replacing_stage) {
    struct sigaction before = {};
    ASSERT_EQ(sigaction(SIGINT, nullptr, &before), 0);
    ASSERT_EQ(before.sa_handler, SIG_DFL)
        << "the test needs the default action, which ends the process";
    scratch_directory directory;
    write_file("data.txt", many_lines("OLD1"));
    const char* arguments[] = {"brimzel", "data.txt", "old1", "new2"};
    auto real = std::make_unique<posix::posix_platform>(4, arguments);
    // SIGINT inside each step of the replacing stage, as a user pressing the
    // interrupt key at that moment would.
    testing::failing_platform system(*real, 0);
    std::vector<std::string> interrupted;
    system.before = [&interrupted](const std::string& operation) {
        if (operation == "prepare_copy" || operation == "delete_file" ||
            operation == "run_copy_command" || operation == "commit_file") {
            interrupted.push_back(operation);
            raise(SIGINT);
        }
    };

    // Had any SIGINT got through, the default action would have ended this
    // test's process here.
    EXPECT_EQ(run_patcher(system), 0);
    EXPECT_EQ(interrupted, (std::vector<std::string>{"prepare_copy", "delete_file",
                                                     "run_copy_command", "delete_file"}));
    EXPECT_EQ(read_file("data.txt"), many_lines("NEW2"));
    EXPECT_FALSE(fs::exists("temp.tf_"));
    struct sigaction after = {};
    ASSERT_EQ(sigaction(SIGINT, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, SIG_DFL) << "the user's setting is not back";
}

}  // namespace
}  // namespace brimzel
