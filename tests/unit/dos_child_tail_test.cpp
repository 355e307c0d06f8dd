// The command tail of the child that runs the copy on DOS: "/C ", the copy
// command as each COMMAND.COM takes it, and a CR.
#include "platform/dos/child_tail.h"

#include <gtest/gtest.h>

#include <string>

#include "copy_command.h"
#include "memory_platform.h"

namespace brimzel::dos {
namespace {

using testing::view_of;

// The tail as a string: its bytes from the length byte to the CR.
std::string tail_text(const child_tail& tail) {
    return {reinterpret_cast<const char*>(tail + 1), tail[0]};
}

TEST(build_child_tail, gives_each_command_interpreter_the_copy_as_it_takes_it) {
    struct tail_case {
        const char* destination;
        bool has_full_path_call;
        const char* full_path;
        const char* tail;
    };
    const tail_case cases[] = {
        {"DATA.TXT", true, "C:\\DATA.TXT", "/C copy temp.tf_ DATA.TXT >nul"},
        // DOS 2's COMMAND.COM copies nothing with the redirection to NUL.
        {"DATA.TXT", false, "C:\\DATA.TXT", "/C copy temp.tf_ DATA.TXT"},
        // A slash would start a switch.
        {"SUB/DEEP/DATA.TXT", true, "C:\\SUB\\DEEP\\DATA.TXT",
         "/C copy temp.tf_ SUB\\DEEP\\DATA.TXT >nul"},
        // A longer name than its full path gets the full path.
        {".\\.\\.\\.\\DATA.TXT", true, "C:\\DATA.TXT", "/C copy temp.tf_ C:\\DATA.TXT >nul"},
        {".\\.\\.\\.\\DATA.TXT", false, "C:\\DATA.TXT", "/C copy temp.tf_ C:\\DATA.TXT"},
        {"./././SUB/DATA.TXT", true, "C:\\SUB\\DATA.TXT",
         "/C copy temp.tf_ C:\\SUB\\DATA.TXT >nul"},
        // As long as its full path: the name as it was given.
        {"\\A\\DATA.TXT", true, "C:\\A\\DATA.TXT", "/C copy temp.tf_ \\A\\DATA.TXT >nul"},
    };
    for (const tail_case& c : cases) {
        copy_command_storage storage;
        copy_command command;
        ASSERT_EQ(build_copy_command(view_of("temp.tf_"), view_of(c.destination), storage,
                                     command),
                  status::ok);
        child_tail tail;
        ASSERT_EQ(build_child_tail(command, c.has_full_path_call, view_of(c.full_path), tail),
                  status::ok)
            << c.destination;
        EXPECT_EQ(tail_text(tail), c.tail) << c.destination;
        EXPECT_EQ(tail[1 + tail[0]], '\r') << c.destination;
    }
}

TEST(build_child_tail, holds_the_longest_command_and_refuses_a_longer_one) {
    const std::string longest(max_copy_command_size, 'x');
    child_tail tail;
    copy_command command;
    command.command_line = view_of(longest);
    command.destination = command.command_line.substr(0, 0);
    command.redirection = command.command_line.substr(longest.size(), 0);
    ASSERT_EQ(build_child_tail(command, true, view_of("C:\\X"), tail), status::ok);
    EXPECT_EQ(tail[0], 3 + max_copy_command_size);
    EXPECT_EQ(tail[1 + tail[0]], '\r');
    EXPECT_EQ(tail_text(tail), "/C " + longest);

    const std::string longer(max_copy_command_size + 1, 'x');
    command.command_line = view_of(longer);
    command.destination = command.command_line.substr(0, 0);
    command.redirection = command.command_line.substr(longer.size(), 0);
    EXPECT_EQ(build_child_tail(command, true, view_of("C:\\X"), tail), status::failed);
}

}  // namespace
}  // namespace brimzel::dos
