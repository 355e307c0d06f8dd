/*
 * Checks how a raw Windows command line becomes the program's tail: the program name is dropped,
 * the rest is split by the quote and backslash rules of Windows programs, and the arguments are
 * joined again with single blanks. A small helper converts between byte strings and UTF-16 around
 * each call, so the cases can be written as plain text.
 */
#include "platform/windows/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brimzel::windows {
namespace {

// The command lines here are ASCII, so each byte is one UTF-16 unit.
std::u16string wide(const std::string& text) { return {text.begin(), text.end()}; }
std::string narrow(const std::u16string& text) { return {text.begin(), text.end()}; }

// The output buffer has exactly the given capacity, and only the reported size is turned back into
// text, so unused units never reach the comparison.
status join(const std::string& command_line, size_t capacity, std::string& tail) {
    std::u16string line = wide(command_line);
    std::u16string out(capacity, u'\0');
    size_t size = 0;
    status joined = join_arguments_of(line.data(), line.size(), out.data(), capacity, size);
    tail = narrow(out.substr(0, size));
    return joined;
}

TEST(join_arguments_of, splits_as_windows_programs_do_and_joins_with_single_blanks) {
    struct tail_case {
        std::string command_line;
        std::string tail;
    };
    // Backslashes count only before a quote: each pair gives one, and an odd one left over makes
    // the quote literal. So a\\\"b becomes a\"b, while the two in sub\\data.txt both stay. Inside
    // quotes a doubled quote gives one quote, so six in a row open, give two and close. The
    // program name ends at its closing quote, even with no blank after it.
    for (const tail_case& c :
         std::vector<tail_case>{{"brimzel.exe data.txt old1 new2", "data.txt old1 new2"},
                                {"brimzel data.txt x \"y  \"", "data.txt x y  "},
                                {"brimzel   a.txt   x \t y  ", "a.txt x y"},
                                {"brimzel a.txt \"\" y", "a.txt  y"},
                                {"brimzel \"a b.txt\" x", "a b.txt x"},
                                {"brimzel \"unclosed a  b", "unclosed a  b"},
                                {"\"C:\\Program Files\\brimzel.exe\" a.txt  x", "a.txt x"},
                                {"\"C:\\b z\\brimzel.exe\"a.txt", "a.txt"},
                                {"brimzel\ta.txt", "a.txt"},
                                {"brimzel sub\\\\data.txt x", "sub\\\\data.txt x"},
                                {"brimzel a\\\"b", "a\"b"},
                                {"brimzel a\\\\\\\"b", "a\\\"b"},
                                {"brimzel a\\\\\"b c\"", "a\\b c"},
                                {"brimzel \"a\"\"b c\" d", "a\"b c d"},
                                {"brimzel \"\"\"\"\"\"", "\"\""},
                                {"brimzel.exe", ""},
                                {"brimzel.exe   ", ""},
                                {"", ""}}) {
        std::string tail;
        EXPECT_EQ(join(c.command_line, 64, tail), status::ok) << c.command_line;
        EXPECT_EQ(tail, c.tail) << c.command_line;
    }
}

TEST(join_arguments_of, fails_when_the_joined_tail_does_not_fit) {
    std::string tail;
    EXPECT_EQ(join("brimzel abcde", 5, tail), status::ok);
    EXPECT_EQ(tail, "abcde");
    // The blank between arguments takes room too: abc de needs six units.
    EXPECT_EQ(join("brimzel abc de", 5, tail), status::failed);
    EXPECT_EQ(join("brimzel abcdef", 5, tail), status::failed);
    // Quotes made from doubled ones count as well: a and b leave room for one, and the next does
    // not fit.
    EXPECT_EQ(join("brimzel \"ab\"\"\"\"\"\"", 3, tail), status::failed);
}

}  // namespace
}  // namespace brimzel::windows
