// The full path built for a DOS without function 60h: what 60h would give.
#include "platform/dos/full_path.h"

#include <gtest/gtest.h>

#include <string>

namespace brimzel::dos {
namespace {

// Borrows the string's bytes, so the strings below are named variables that outlive the call.
text_view view(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

struct path_case {
    const char* name;
    const char* current_directory;
    const char* full;  // nullptr: a failure
};

// Each name is taken apart by split_drive and joined again to the current directory. "c:data.txt"
// in "SUB\DEEP" keeps its drive and gains the directory, while "\data.txt" starts at the root and
// ignores it. Long parts are cut to eight and three bytes, as in "LONGERNA.TEX", and ".." above
// the root is a failure.
TEST(join_full_path, resolves_as_dos_does) {
    const path_case cases[] = {
        {"data.txt", "", "A:\\DATA.TXT"},
        {"data.txt", "SUB", "A:\\SUB\\DATA.TXT"},
        {"c:data.txt", "SUB\\DEEP", "C:\\SUB\\DEEP\\DATA.TXT"},
        {"\\data.txt", "SUB", "A:\\DATA.TXT"},
        {"b:/x/data.txt", "SUB", "B:\\X\\DATA.TXT"},
        {"sub/../data.txt", "", "A:\\DATA.TXT"},
        {"..\\data.txt", "SUB", "A:\\DATA.TXT"},
        {".\\.\\data.txt", "SUB", "A:\\SUB\\DATA.TXT"},
        {"longername.text", "", "A:\\LONGERNA.TEX"},
        {"noext", "", "A:\\NOEXT"},
        {"..\\data.txt", "", nullptr},
        // Paths as some kernels' function 60h leaves them, put in one form.
        {"c:\\y01.\\temp.tf_", "", "C:\\Y01\\TEMP.TF_"},
        {"c:\\y02\\\\temp.tf_", "", "C:\\Y02\\TEMP.TF_"},
        {"c:\\w02.\\..\\w02\\.\\temp.tf_.", "", "C:\\W02\\TEMP.TF_"},
    };
    for (const path_case& c : cases) {
        const std::string name = c.name;
        const std::string current_directory = c.current_directory;
        drive_split split = split_drive(view(name));
        // A drive of 0 means that the name has none; the table then takes A as the current drive.
        uint8_t drive = split.drive == 0 ? 'A' : split.drive;
        char full[128];
        status result =
            join_full_path(drive, view(current_directory), split.rest, full, sizeof full);
        if (c.full == nullptr) {
            EXPECT_EQ(result, status::failed) << c.name;
        } else {
            ASSERT_EQ(result, status::ok) << c.name;
            // Reads full up to its NUL, so a success must leave the path terminated.
            EXPECT_EQ(std::string(full), c.full) << c.name;
        }
    }
}

// The seven directories take 62 bytes, and with "A:\", a separator and the 12-byte name the path
// has 78, well within 128. Six more directories add 54 and make it 132, which has to fail rather
// than be cut short.
TEST(join_full_path, fails_when_the_path_does_not_fit) {
    std::string directory = "D1234567\\D1234567\\D1234567\\D1234567\\D1234567\\D1234567\\D1234567";
    char full[128];
    std::string fits = "abcdefgh.txt";
    EXPECT_EQ(join_full_path('A', view(directory), view(fits), full, sizeof full), status::ok);
    std::string longer =
        directory + "\\D1234567\\D1234567\\D1234567\\D1234567\\D1234567\\D1234567";
    EXPECT_EQ(join_full_path('A', view(longer), view(fits), full, sizeof full), status::failed);
}

}  // namespace
}  // namespace brimzel::dos
