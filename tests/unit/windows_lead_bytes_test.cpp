// The fields and the name rules in a code page of two-byte characters, as
// the Windows layer sets its lead bytes for code page 932.
#include <gtest/gtest.h>

#include <string>

#include "backend_limits.h"
#include "command_fields.h"
#include "file_names.h"
#include "memory_platform.h"

namespace brimzel {
namespace {

using testing::string_of;
using testing::view_of;

class code_page_932 : public ::testing::Test {
protected:
    void SetUp() override {
        for (unsigned byte = 0x81; byte <= 0xFC; ++byte) {
            if (byte <= 0x9F || byte >= 0xE0) set(byte);
        }
    }
    void TearDown() override {
        for (unsigned char& bits : limits::lead_bytes) bits = 0;
    }

private:
    static void set(unsigned byte) {
        limits::lead_bytes[byte / 8] |= static_cast<unsigned char>(1U << (byte % 8));
    }
};

TEST_F(code_page_932, second_bytes_are_never_capitals) {
    uint8_t storage[64];
    // ヂ (83 61) stays ヂ, not ア (83 41); the letter after it is a letter.
    run_fields fields = split_command_tail(view_of("data.txt \x83\x61x \x83\x83"
                                                   "a"),
                                           {storage, sizeof storage});
    EXPECT_EQ(string_of(fields.file_name), "DATA.TXT");
    EXPECT_EQ(string_of(fields.search_text), "\x83\x61X");
    // A lead byte as the second byte of a character leads nothing.
    EXPECT_EQ(string_of(fields.replacement_text),
              "\x83\x83"
              "A");
}

TEST_F(code_page_932, a_lead_byte_at_the_end_leaves_the_fields_alone) {
    uint8_t storage[64];
    run_fields fields = split_command_tail(view_of("a.txt x \x83"), {storage, sizeof storage});
    EXPECT_EQ(string_of(fields.replacement_text), "\x83");
}

TEST_F(code_page_932, second_bytes_are_neither_separators_nor_forbidden) {
    EXPECT_TRUE(is_valid_file_name(view_of("\x83\x5c.txt")));          // ソ.txt
    EXPECT_TRUE(is_valid_file_name(view_of("\x83\x66\x81\x5b.txt")));  // デー.txt
    EXPECT_TRUE(is_valid_file_name(view_of("\x83\x7c.txt")));          // ポ.txt
    EXPECT_TRUE(is_valid_file_name(view_of("sub\\\x83\x5c.a")));
    // The second dot stays a second dot, a real backslash a separator.
    EXPECT_FALSE(is_valid_file_name(view_of("\x83\x5c.a.b")));
    EXPECT_TRUE(is_valid_file_name(view_of("a.b\\\x83\x5c.c")));
    EXPECT_FALSE(is_valid_file_name(view_of("\x83\x5c[.txt")));
}

TEST(single_byte_code_page, takes_every_byte_alone) {
    EXPECT_FALSE(is_valid_file_name(view_of("\x83\x7c.txt")));
    uint8_t storage[64];
    run_fields fields = split_command_tail(view_of("a.txt \x83\x61"), {storage, sizeof storage});
    EXPECT_EQ(string_of(fields.search_text), "\x83\x41");
}

}  // namespace
}  // namespace brimzel
