/*
 * Checks the helpers that turn POSIX arguments and paths into the text the program works with. The
 * arguments after the program's own name are joined into one tail within a given capacity, a name
 * is resolved against a directory to count the bytes of its full path, and two texts are compared
 * with ASCII letters folded. The checks use plain memory, so no file or directory has to exist.
 */
#include "platform/posix/path_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "memory_platform.h"

namespace brimzel::posix {
namespace {

using testing::string_of;
using testing::view_of;

TEST(join_arguments, joins_with_single_blanks_and_keeps_every_blank_inside) {
    struct join_case {
        std::vector<const char*> arguments;
        std::string tail;
    };
    // An empty argument still gets its separating blank, so a.txt, an empty argument and x give
    // two blanks in a row.
    for (const join_case& c :
         std::vector<join_case>{{{"brimzel"}, ""},
                                {{"brimzel", "a.txt", "x", "y  "}, "a.txt x y  "},
                                {{"brimzel", "a.txt", "", "x"}, "a.txt  x"},
                                {{"brimzel", "  a.txt x y"}, "  a.txt x y"},
                                {{"brimzel", ""}, ""}}) {
        uint8_t storage[64];
        text_view tail;
        ASSERT_EQ(join_arguments(static_cast<int>(c.arguments.size()), c.arguments.data(),
                                 {storage, sizeof storage}, tail),
                  status::ok);
        EXPECT_EQ(string_of(tail), c.tail);
    }
}

TEST(join_arguments, fails_for_a_tail_that_does_not_fit) {
    const char* arguments[] = {"brimzel", "abc", "de"};
    uint8_t storage[6];
    text_view tail;
    // The joined text is "abc de", six bytes with its blank, so it fits a capacity of six exactly
    // and fails at five; no room for a terminator is needed.
    EXPECT_EQ(join_arguments(3, arguments, {storage, 6}, tail), status::ok);
    EXPECT_EQ(join_arguments(3, arguments, {storage, 5}, tail), status::failed);
}

TEST(full_path_size, resolves_dots_and_separators) {
    auto scratch = std::make_unique<path_counter>();
    struct path_case {
        std::string directory;
        std::string name;
        size_t size;
    };
    for (const path_case& c :
         std::vector<path_case>{{"/tmp/bz", "DATA.TXT", 16},  // /tmp/bz/DATA.TXT
                                {"/tmp/bz", "./SUB/../DATA.TXT", 16},
                                {"/tmp/bz", "../DATA.TXT", 13},   // /tmp/DATA.TXT
                                {"/tmp/bz", "../../../../X", 2},  // /X
                                {"/tmp/bz", "SUB//X", 13},        // /tmp/bz/SUB/X
                                {"/tmp/bz", "/ETC/X", 6},         // absolute
                                {"/", "X", 2},
                                {"/", "..", 1}}) {
        // One scratch for every case: each count starts from nothing.
        EXPECT_EQ(full_path_size(view_of(c.directory), view_of(c.name), *scratch), c.size)
            << c.name;
    }
}

// Followed to its end, the name climbs back to /tmp, which is four bytes. The count must still
// come out above 129, so that a path nested too deeply is refused as too long and not mistaken for
// a short one.
TEST(full_path_size, counts_a_path_too_deep_to_follow_as_too_long) {
    std::string name;
    for (int i = 0; i < 5000; ++i) name += "A/";
    for (int i = 0; i < 5000; ++i) name += "../";
    auto scratch = std::make_unique<path_counter>();
    EXPECT_GT(full_path_size(view_of("/tmp"), view_of(name), *scratch), 129u);
}

TEST(equal_ignoring_case, folds_only_a_to_z) {
    EXPECT_TRUE(equal_ignoring_case(view_of("data.txt"), view_of("DATA.TXT")));
    EXPECT_TRUE(equal_ignoring_case(view_of("Temp.Tf_"), view_of("temp.tf_")));
    // Both pairs differ only in bit 0x20, as a letter and its capital do: E4 and C4 lie outside
    // ASCII, and @ and ` sit just before A and a. Folding by that bit alone would call them equal.
    EXPECT_FALSE(equal_ignoring_case(view_of("\xe4.TXT"), view_of("\xc4.TXT")));
    EXPECT_FALSE(equal_ignoring_case(view_of("@"), view_of("`")));
    EXPECT_FALSE(equal_ignoring_case(view_of("DATA.TX"), view_of("DATA.TXT")));
}

}  // namespace
}  // namespace brimzel::posix
