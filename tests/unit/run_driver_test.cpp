// A whole run over the in-memory platform: the replacing stage, its checks,
// and what the failure trap leaves behind.
#include "run_driver.h"

#include <gtest/gtest.h>

#include <string>

#include "memory_platform.h"

namespace brimzel {
namespace {

using testing::memory_platform;

const std::string failure = "Brimzel error...\r\n";

memory_platform platform_with(const std::string& tail, const std::string& name,
                              const std::string& text) {
    memory_platform system;
    system.tail = tail;
    system.files[name].bytes = text;
    return system;
}

TEST(run_patcher, replaces_the_named_file_and_prints_nothing) {
    memory_platform system = platform_with("data.txt old1 new2", "DATA.TXT", "OLD1\r\n");
    EXPECT_EQ(run_patcher(system), exit_success);
    EXPECT_EQ(system.console, "");
    EXPECT_EQ(system.files.size(), 1u);
    EXPECT_EQ(system.files["DATA.TXT"].bytes, "NEW2\r\n");
    EXPECT_EQ(system.events,
              (std::vector<std::string>{"claim temp.tf_", "close DATA.TXT", "commit temp.tf_",
                                        "close temp.tf_", "hold interrupts",
                                        "delete DATA.TXT", "copy temp.tf_ DATA.TXT >nul",
                                        "delete temp.tf_", "release interrupts",
                                        "release temp.tf_"}));
}

TEST(run_patcher, fails_with_the_message_once_and_status_one) {
    memory_platform system = platform_with("missing.txt a b", "DATA.TXT", "A\r\n");
    EXPECT_EQ(run_patcher(system), exit_failure);
    EXPECT_EQ(system.console, failure);
    EXPECT_EQ(system.files.count("temp.tf_"), 0u);
}

TEST(run_patcher, changes_nothing_when_the_temporary_file_cannot_be_claimed) {
    memory_platform system = platform_with("data.txt old1 new2", "DATA.TXT", "OLD1\r\n");
    system.claim_refused = true;
    EXPECT_EQ(run_patcher(system), exit_failure);
    EXPECT_EQ(system.console, failure);
    EXPECT_EQ(system.files.size(), 1u);
    EXPECT_EQ(system.files["DATA.TXT"].bytes, "OLD1\r\n");
    EXPECT_EQ(system.events, std::vector<std::string>{});
}

// The claim outlasts the temporary file's close, whichever stage fails.
TEST(run_patcher, holds_the_claim_until_the_temporary_file_is_closed) {
    memory_platform failing_pass = platform_with("data.txt old1 new2", "DATA.TXT", "OLD1");
    EXPECT_EQ(run_patcher(failing_pass), exit_failure);
    EXPECT_EQ(failing_pass.events, (std::vector<std::string>{"claim temp.tf_", "close DATA.TXT",
                                                              "close temp.tf_", "release temp.tf_"}));

    memory_platform missing = platform_with("missing.txt a b", "DATA.TXT", "A\r\n");
    EXPECT_EQ(run_patcher(missing), exit_failure);
    EXPECT_EQ(missing.events, (std::vector<std::string>{"claim temp.tf_", "release temp.tf_"}));
}

TEST(run_patcher, keeps_the_named_file_when_it_is_read_only) {
    memory_platform system = platform_with("data.txt old1 new2", "DATA.TXT", "OLD1\r\n");
    system.files["DATA.TXT"].read_only = true;
    EXPECT_EQ(run_patcher(system), exit_failure);
    EXPECT_EQ(system.console, failure);
    EXPECT_EQ(system.files["DATA.TXT"].bytes, "OLD1\r\n");
    EXPECT_EQ(system.files["temp.tf_"].bytes, "NEW2\r\n");
    EXPECT_EQ(system.events.end()[-2], "release interrupts");
    EXPECT_EQ(system.events.back(), "release temp.tf_");
}

TEST(run_patcher, checks_the_copy_command_length_before_deleting) {
    for (size_t size : {105u, 106u}) {
        std::string name = std::string(size - 4, 'N') + ".TXT";
        memory_platform system = platform_with(name + " old1 new2", name, "OLD1\r\n");
        bool fits = size <= 105;
        EXPECT_EQ(run_patcher(system), fits ? exit_success : exit_failure) << size;
        EXPECT_EQ(system.files[name].bytes, fits ? "NEW2\r\n" : "OLD1\r\n") << size;
        EXPECT_EQ(system.files.count("temp.tf_"), fits ? 0u : 1u) << size;
        if (!fits) {
            EXPECT_EQ(system.files["temp.tf_"].bytes, "NEW2\r\n");
        }
    }
}

TEST(run_patcher, refuses_a_percent_sign_in_the_name_before_deleting) {
    memory_platform system = platform_with("a%path%b.txt old1 new2", "A%PATH%B.TXT", "OLD1\r\n");
    EXPECT_EQ(run_patcher(system), exit_failure);
    EXPECT_EQ(system.console, failure);
    EXPECT_EQ(system.files["A%PATH%B.TXT"].bytes, "OLD1\r\n");
    EXPECT_EQ(system.files["temp.tf_"].bytes, "NEW2\r\n");
    for (const std::string& event : system.events) EXPECT_NE(event.rfind("delete", 0), 0u) << event;
}

TEST(run_patcher, keeps_the_named_file_when_the_interpreter_is_missing) {
    memory_platform system = platform_with("data.txt old1 new2", "DATA.TXT", "OLD1\r\n");
    system.interpreter_missing = true;
    EXPECT_EQ(run_patcher(system), exit_failure);
    EXPECT_EQ(system.files["DATA.TXT"].bytes, "OLD1\r\n");
    EXPECT_EQ(system.files["temp.tf_"].bytes, "NEW2\r\n");
}

TEST(run_patcher, keeps_the_temporary_file_when_the_copy_comes_back_short) {
    memory_platform system = platform_with("data.txt old1 new2", "DATA.TXT", "OLD1\r\nB\r\n");
    system.bytes_lost_by_copy = 1;
    EXPECT_EQ(run_patcher(system), exit_failure);
    EXPECT_EQ(system.console, failure);
    EXPECT_EQ(system.files["temp.tf_"].bytes, "NEW2\r\nB\r\n");
}

TEST(run_patcher, keeps_the_temporary_file_when_the_copy_never_arrives) {
    memory_platform system = platform_with("data.txt old1 new2", "DATA.TXT", "OLD1\r\n");
    system.bytes_lost_by_copy = 6;
    system.files["DATA.TXT"].bytes = "OLD1\r\n";
    EXPECT_EQ(run_patcher(system), exit_failure);
    EXPECT_EQ(system.files["temp.tf_"].bytes, "NEW2\r\n");
}

TEST(run_patcher, leaves_a_partly_written_temporary_file_when_the_disk_fills) {
    std::string text(700, 'A');
    text += "\r\n";
    memory_platform system = platform_with("data.txt old1 new2", "DATA.TXT", text + text);
    system.disk_room = 1000;
    EXPECT_EQ(run_patcher(system), exit_failure);
    EXPECT_EQ(system.console, failure);
    EXPECT_EQ(system.files["DATA.TXT"].bytes, text + text);
    EXPECT_EQ(system.files.count("temp.tf_"), 1u);
}

TEST(run_patcher, runs_again_cleanly_after_a_failed_run) {
    memory_platform failing = platform_with("data.txt old1 new2", "DATA.TXT", "OLD1");
    EXPECT_EQ(run_patcher(failing), exit_failure);
    memory_platform working = platform_with("data.txt old1 new2", "DATA.TXT", "OLD1\r\n");
    EXPECT_EQ(run_patcher(working), exit_success);
    EXPECT_EQ(working.files["DATA.TXT"].bytes, "NEW2\r\n");
}

}  // namespace
}  // namespace brimzel
