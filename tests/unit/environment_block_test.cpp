/*
 * Looks for "COMSPEC=" in small hand-made environment blocks and checks both whether an entry is
 * found and what its value is.
 */
#include "platform/dos/environment_block.h"

#include <gtest/gtest.h>

#include <string>

#include "memory_platform.h"

namespace brimzel::dos {
namespace {

using testing::string_of;
using testing::view_of;

TEST(find_environment_entry, takes_the_first_entry_with_the_exact_prefix) {
    struct entry_case {
        std::string block;
        bool found;
        std::string value;
    };
    // The lengths are written out because the blocks hold NULs. An empty entry ends the block, so
    // the COMSPEC after two NULs is not found. An entry matches only from its first byte and in
    // the same case, and one that runs to the block's end without a NUL still counts.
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
        // The value is checked only after a find; a miss promises nothing about it.
        if (c.found) {
            EXPECT_EQ(string_of(value), c.value);
        }
    }
}

}  // namespace
}  // namespace brimzel::dos
