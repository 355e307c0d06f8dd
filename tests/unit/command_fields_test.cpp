/*
 * Checks how a raw command tail is cut into a file name, a search text and a replacement text,
 * with letters raised to capitals on the way. A table of tails runs through one parameterized
 * body, and a separate test shrinks the storage to five bytes. The fields are views that own no
 * bytes, so both tests read them while the storage is in scope.
 */
#include "command_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "memory_platform.h"

namespace brimzel {
namespace {

using testing::string_of;
using testing::view_of;

struct split_case {
    std::string tail;
    std::string file_name;
    std::string search_text;
    std::string replacement_text;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const split_case& c, std::ostream* out) { *out << ::testing::PrintToString(c.tail); }

class split_command_tail_test : public ::testing::TestWithParam<split_case> {};

TEST_P(split_command_tail_test, yields_the_three_fields) {
    const split_case& c = GetParam();
    uint8_t storage[max_text_size];
    run_fields fields = split_command_tail(view_of(c.tail), {storage, sizeof storage}, {});
    EXPECT_EQ(string_of(fields.file_name), c.file_name);
    EXPECT_EQ(string_of(fields.search_text), c.search_text);
    EXPECT_EQ(string_of(fields.replacement_text), c.replacement_text);
}

// Leading blanks are skipped, one blank ends each of the first two fields, and the third keeps its
// blanks. In "a.txt  x y" the second blank at once ends an empty search text, which leaves "X Y"
// as the replacement. A tab parts nothing, and a CR or NUL ends the tail.
INSTANTIATE_TEST_SUITE_P(
    tails, split_command_tail_test,
    ::testing::Values(
        split_case{"data.txt old1 new1", "DATA.TXT", "OLD1", "NEW1"},
        split_case{" data.txt old1 new1", "DATA.TXT", "OLD1", "NEW1"},
        split_case{"    a.txt x y", "A.TXT", "X", "Y"},
        split_case{"a.txt x y z", "A.TXT", "X", "Y Z"},
        split_case{"a.txt x y  ", "A.TXT", "X", "Y  "}, split_case{"a.txt x", "A.TXT", "X", ""},
        split_case{"a.txt x ", "A.TXT", "X", ""}, split_case{"a.txt", "A.TXT", "", ""},
        split_case{"a.txt  x y", "A.TXT", "", "X Y"}, split_case{"", "", "", ""},
        split_case{"     ", "", "", ""}, split_case{"a.txt\tx y", "A.TXT\tX", "Y", ""},
        split_case{"a.txt x y\rz w", "A.TXT", "X", "Y"},
        split_case{std::string("a.txt x y\0z", 11), "A.TXT", "X", "Y"},
        split_case{"\xe4.txt \xe9 {|}~`@", "\xe4.TXT", "\xe9", "{|}~`@"},
        split_case{"azAZ@[`{ q", "AZAZ@[`{", "Q", ""}),
    [](const auto& info) { return "tail_" + std::to_string(info.index); });

// "A.TXT" fills the five bytes exactly, so no room is left for "X" and the search text comes out
// empty.
TEST(split_command_tail, keeps_only_what_fits_in_its_storage) {
    uint8_t storage[5];
    run_fields fields = split_command_tail(view_of("a.txt x y"), {storage, sizeof storage}, {});
    EXPECT_EQ(string_of(fields.file_name), "A.TXT");
    EXPECT_EQ(string_of(fields.search_text), "");
}

}  // namespace
}  // namespace brimzel
