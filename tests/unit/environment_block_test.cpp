/*
 * Checks two ways to look up a variable in a DOS environment block, a run of zero-ended entries
 * closed by an empty one. The first search is given the whole block as one view. The second sees
 * it through a small window: one callback loads the window from an offset, and another takes the
 * value found and says whether it was acceptable. Strings stand in for the block, so the walk can
 * be driven to its limits.
 */
#include "platform/dos/environment_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "memory_platform.h"

namespace brimzel::dos {
namespace {

using testing::string_of;
using testing::view_of;
using namespace std::string_literals;

TEST(find_environment_entry, takes_the_first_entry_with_the_exact_prefix) {
    struct entry_case {
        std::string block;
        bool found;
        std::string value;
    };
    // The explicit lengths keep the bytes after the first zero, where a plain literal would be
    // cut. The prefix must match byte for byte at the start of an entry, so small letters, a
    // leading blank or a blank before the equals sign all miss.
    for (const entry_case& c :
         {entry_case{std::string("PATH=Z:\\\0COMSPEC=Z:\\COMMAND.COM\0\0", 33), true,
                     "Z:\\COMMAND.COM"},
          entry_case{std::string("COMSPEC=A\0COMSPEC=B\0\0", 21), true, "A"},
          entry_case{std::string("COMSPEC=\0\0", 10), true, ""},
          entry_case{std::string("comspec=A\0 COMSPEC=B\0COMSPEC =C\0\0", 33), false, ""},
          entry_case{std::string("PATH=X\0\0COMSPEC=AFTER_THE_END\0\0", 31), false, ""},
          entry_case{std::string("\0", 1), false, ""},
          entry_case{std::string("COMSPEC=UNENDED", 15), true, "UNENDED"}}) {
        text_view value;
        EXPECT_EQ(find_environment_entry(view_of(c.block), view_of("COMSPEC="), value), c.found);
        if (c.found) {
            EXPECT_EQ(string_of(value), c.value);
        }
    }
}

// The walk over an environment a window at a time, as the program reads it
// from another segment: here a window of the prefix and 8 bytes, over a
// block with zeros past its end, as memory past a real block may hold.
TEST(find_in_environment, reads_a_window_at_a_time_and_passes_over_long_entries) {
    static constexpr size_t limit = 64;
    struct walk_case {
        const char* what;
        std::string block;
        bool found;
        std::string value;
    };
    // The window holds 16 bytes, and a value is taken only if its ending zero fits too.
    // "COMSPEC=1234567" is 15 bytes and a zero, so it fits; one more digit pushes the zero out. In
    // the limit row the 64 letters and their zero put COMSPEC at offset 65, past the limit of 64.
    const walk_case cases[] = {
        {"the first entry", "COMSPEC=C:\\A\0\0"s, true, "C:\\A"},
        {"after others", "PATH=C:\\\0X=1\0COMSPEC=B\0\0"s, true, "B"},
        {"the first of two", "COMSPEC=A\0COMSPEC=B\0\0"s, true, "A"},
        {"after an entry three windows long", "PATH=" + std::string(40, 'P') + "\0COMSPEC=C\0\0"s,
         true, "C"},
        {"after an entry that fills its window to the byte", "PATH=67890123456\0COMSPEC=D\0\0"s,
         true, "D"},
        {"an entry as long as the window holds", "COMSPEC=1234567\0\0"s, true, "1234567"},
        {"one too long for the window ends the walk", "COMSPEC=12345678\0COMSPEC=E\0\0"s, false,
         ""},
        {"none", "PATH=C:\\\0PROMPT=$P$G\0\0"s, false, ""},
        {"an empty environment", "\0"s, false, ""},
        {"not past the end of the block", "X=1\0\0COMSPEC=F\0\0"s, false, ""},
        {"not past the limit", std::string(limit, 'L') + "\0COMSPEC=G\0\0"s, false, ""},
    };
    for (const walk_case& c : cases) {
        // A load copies 16 bytes however few are left in the block, so the padding keeps copies
        // near its end inside the string.
        std::string memory = c.block + std::string(256, '\0');
        uint8_t window[8 + 8];
        std::string value;
        const bool found = find_in_environment(
            view_of("COMSPEC="), window, limit,
            [&](size_t offset) {
                std::copy_n(memory.begin() + static_cast<std::ptrdiff_t>(offset), sizeof window,
                            window);
            },
            [&](text_view taken) {
                // Copied into a string at once, because the next load overwrites the window.
                value = string_of(taken);
                return true;
            });
        EXPECT_EQ(found, c.found) << c.what;
        // Rows that find nothing expect an empty value, which also shows that no text was handed
        // over before the walk gave up.
        EXPECT_EQ(value, c.value) << c.what;
    }
}

// A refusal from the taking callback ends the walk with false. The later COMSPEC=B is not tried in
// place of the refused A, hence a count of one.
TEST(find_in_environment, ends_at_a_value_it_cannot_take) {
    const std::string memory = "COMSPEC=A\0COMSPEC=B\0\0"s + std::string(64, '\0');
    uint8_t window[16];
    int offered = 0;
    const bool found = find_in_environment(
        view_of("COMSPEC="), window, 64,
        [&](size_t offset) {
            std::copy_n(memory.begin() + static_cast<std::ptrdiff_t>(offset), sizeof window,
                        window);
        },
        [&](text_view) {
            ++offered;
            return false;
        });
    EXPECT_FALSE(found);
    EXPECT_EQ(offered, 1);
}

}  // namespace
}  // namespace brimzel::dos
