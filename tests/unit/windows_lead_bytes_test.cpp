// The fields and the name rules in a code page of two-byte characters, with
// the lead bytes of code page 932 handed to them as the Windows layer hands
// them over, and a whole run that gets its table from the platform.
#include <gtest/gtest.h>

#include <string>

#include "command_fields.h"
#include "file_names.h"
#include "memory_platform.h"
#include "run_driver.h"

namespace brimzel {
namespace {

using testing::string_of;
using testing::view_of;

lead_byte_table code_page_932() {
    lead_byte_table lead_bytes;
    for (unsigned byte = 0x81; byte <= 0xFC; ++byte) {
        if (byte <= 0x9F || byte >= 0xE0) lead_bytes.add(static_cast<uint8_t>(byte));
    }
    return lead_bytes;
}

TEST(code_page_932, second_bytes_are_never_capitals) {
    uint8_t storage[64];
    // ヂ (83 61) stays ヂ, not ア (83 41); the letter after it is a letter.
    run_fields fields = split_command_tail(view_of("data.txt \x83\x61x \x83\x83"
                                                   "a"),
                                           {storage, sizeof storage}, code_page_932());
    EXPECT_EQ(string_of(fields.file_name), "DATA.TXT");
    EXPECT_EQ(string_of(fields.search_text), "\x83\x61X");
    // A lead byte as the second byte of a character leads nothing.
    EXPECT_EQ(string_of(fields.replacement_text),
              "\x83\x83"
              "A");
    EXPECT_TRUE(fields.lead_bytes.contains(0x83));
}

TEST(code_page_932, a_lead_byte_at_the_end_leaves_the_fields_alone) {
    uint8_t storage[64];
    run_fields fields =
        split_command_tail(view_of("a.txt x \x83"), {storage, sizeof storage}, code_page_932());
    EXPECT_EQ(string_of(fields.replacement_text), "\x83");
}

TEST(code_page_932, second_bytes_are_neither_separators_nor_forbidden) {
    const lead_byte_table lead_bytes = code_page_932();
    EXPECT_TRUE(is_valid_file_name(view_of("\x83\x5c.txt"), lead_bytes));          // ソ.txt
    EXPECT_TRUE(is_valid_file_name(view_of("\x83\x66\x81\x5b.txt"), lead_bytes));  // デー.txt
    EXPECT_TRUE(is_valid_file_name(view_of("\x83\x7c.txt"), lead_bytes));          // ポ.txt
    EXPECT_TRUE(is_valid_file_name(view_of("sub\\\x83\x5c.a"), lead_bytes));
    // The second dot stays a second dot, a real backslash a separator.
    EXPECT_FALSE(is_valid_file_name(view_of("\x83\x5c.a.b"), lead_bytes));
    EXPECT_TRUE(is_valid_file_name(view_of("a.b\\\x83\x5c.c"), lead_bytes));
    EXPECT_FALSE(is_valid_file_name(view_of("\x83\x5c[.txt"), lead_bytes));
}

TEST(single_byte_code_page, takes_every_byte_alone) {
    EXPECT_FALSE(is_valid_file_name(view_of("\x83\x7c.txt"), {}));
    uint8_t storage[64];
    run_fields fields =
        split_command_tail(view_of("a.txt \x83\x61"), {storage, sizeof storage}, {});
    EXPECT_EQ(string_of(fields.search_text), "\x83\x41");
}

// The run reads the name with the table its platform gives: ヂ.TXT is found
// as typed, not as ア.TXT, and ポ.TXT passes the name rules.
TEST(run_patcher, reads_the_name_with_the_platforms_lead_bytes) {
    for (const std::string name : {"\x83\x61.TXT", "\x83\x7c.TXT"}) {
        testing::memory_platform system;
        system.lead_bytes = code_page_932();
        system.tail = std::string(name, 0, 2) + ".txt old1 new2";
        system.files[name].bytes = "OLD1\r\n";
        EXPECT_EQ(run_patcher(system), exit_success) << name;
        EXPECT_EQ(system.files[name].bytes, "NEW2\r\n") << name;
    }
}

}  // namespace
}  // namespace brimzel
