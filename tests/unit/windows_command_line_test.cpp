#include "platform/windows/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_platform.h"

namespace brimzel::windows {
namespace {

using testing::string_of;
using testing::view_of;

TEST(command_tail_of, skips_the_program_name_as_windows_does) {
    struct tail_case {
        std::string command_line;
        std::string tail;
    };
    for (const tail_case& c : std::vector<tail_case>{
             {"brimzel.exe data.txt old1 new2", " data.txt old1 new2"},
             {"brimzel a.txt x y  ", " a.txt x y  "},
             {"\"C:\\Program Files\\brimzel.exe\" a.txt  x", " a.txt  x"},
             {"\"C:\\b z\\brimzel.exe\"a.txt", "a.txt"},
             {"brimzel\ta.txt", "\ta.txt"},
             {"brimzel.exe", ""},
             {"\"unclosed a b", ""},
             {"", ""}}) {
        EXPECT_EQ(string_of(command_tail_of(view_of(c.command_line))), c.tail) << c.command_line;
    }
}

}  // namespace
}  // namespace brimzel::windows
