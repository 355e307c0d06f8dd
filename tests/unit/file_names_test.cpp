/*
 * Checks which file names are accepted before a file is touched, judging each component of a path
 * by itself. A table covers names that come out the same on every platform, and a separate test
 * covers the backslash, whose meaning depends on the build.
 */
#include "file_names.h"

#include <gtest/gtest.h>

#include <string>

#include "memory_platform.h"

namespace brimzel {
namespace {

using testing::view_of;

struct name_case {
    std::string name;
    bool valid;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const name_case& c, std::ostream* out) { *out << ::testing::PrintToString(c.name); }

class file_name_test : public ::testing::TestWithParam<name_case> {};

TEST_P(file_name_test, follows_the_name_rules) {
    EXPECT_EQ(is_valid_file_name(view_of(GetParam().name), {}), GetParam().valid)
        << GetParam().name;
}

// A component may hold one dot, with "." and ".." allowed besides, and directories are held to
// this as well: "SUB.D/A.B.C" fails on its last part, "A.B.C/DATA" on its first. A colon is good
// only after a single leading letter. Bytes below 0x20 are refused, while 0x7F and above pass.
INSTANTIATE_TEST_SUITE_P(
    names, file_name_test,
    ::testing::Values(
        name_case{"DATA.TXT", true}, name_case{"DATA", true}, name_case{".PROFILE", true},
        name_case{"SUB/DATA.TXT", true}, name_case{"../DATA.TXT", true},
        name_case{"./SUB/../DATA.TXT", true}, name_case{"/TMP/DATA.TXT", true},
        name_case{"C:DATA.TXT", true}, name_case{"DATA.TXT~!#$%&'()-@^_`{}", true},
        name_case{"\x7f\x80\xff", true}, name_case{"", false}, name_case{"DATA.TXT.BAK", false},
        name_case{"SUB.D/A.B.C", false}, name_case{"A.B.C/DATA", false}, name_case{"...", false},
        name_case{"*.TXT", false}, name_case{"DATA?.TXT", false}, name_case{"A\tB", false},
        name_case{std::string("A\x1f"), false}, name_case{"A\"B", false}, name_case{"A+B", false},
        name_case{"A,B", false}, name_case{"A;B", false}, name_case{"A<B", false},
        name_case{"A=B", false}, name_case{"A>B", false}, name_case{"A[B", false},
        name_case{"A]B", false}, name_case{"A|B", false}, name_case{"AB:C", false},
        name_case{":AB", false}, name_case{"1:AB", false}, name_case{"C::AB", false}),
    [](const auto& info) { return "name_" + std::to_string(info.index); });

// The backslash parts components where the platform's names take it (DOS,
// Windows); on POSIX it is an ordinary byte of one component.
TEST(file_name, splits_components_where_the_platform_does) {
    const bool backslash_separates = BRIMZEL_TEST_BACKSLASH_SEPARATES;
    // Split at the backslash, "SUB.D" and "DATA.TXT" have one dot each and pass; left whole, the
    // name has two dots and fails. The next two names turn on the same count.
    EXPECT_EQ(is_valid_file_name(view_of("SUB.D\\DATA.TXT"), {}), backslash_separates);
    EXPECT_EQ(is_valid_file_name(view_of("..\\DATA.TXT"), {}), backslash_separates);
    EXPECT_EQ(is_valid_file_name(view_of("A.B\\C.D/E"), {}), backslash_separates);
    // These two come out alike on both kinds of platform: one dot in all passes, split or not, and
    // "A.B.C" has two dots even when it stands alone.
    EXPECT_TRUE(is_valid_file_name(view_of("SUB\\DATA.TXT"), {}));
    EXPECT_FALSE(is_valid_file_name(view_of("SUB\\A.B.C"), {}));
}

}  // namespace
}  // namespace brimzel
