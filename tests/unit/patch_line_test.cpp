#include "patch_line.h"

#include <gtest/gtest.h>

#include <string>

#include "backend_limits.h"
#include "memory_platform.h"
#include "reference.h"

namespace brimzel {
namespace {

struct patch_case {
    std::string line;
    std::string search;
    std::string replacement;
    std::string patched;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const patch_case& c, std::ostream* out) { *out << ::testing::PrintToString(c.line); }

class patch_line_test : public ::testing::TestWithParam<patch_case> {};

TEST_P(patch_line_test, the_rule_as_written_overwrites_in_place) {
    const patch_case& c = GetParam();
    std::string line = c.line;
    reference::patch_line(line, c.search, c.replacement);
    EXPECT_EQ(line, c.patched);
}

INSTANTIATE_TEST_SUITE_P(
    lines, patch_line_test,
    ::testing::Values(
        patch_case{"HELLO OLD1 WORLD", "OLD1", "NEW2", "HELLO NEW2 WORLD"},
        patch_case{"OLD1", "OLD1", "NEW", "NEW1"},  // shorter replacement
        patch_case{"XABX", "AB", "XYZ", "XXYX"},    // longer one is cut
        patch_case{"AAA", "AA", "BA", "BBA"},       // sees its own changes
        patch_case{"AAAA", "AA", "AB", "ABAB"}, patch_case{"OLD1OLD1", "OLD1", "NEW2", "NEW2NEW2"},
        patch_case{"ENDS OLD1", "OLD1", "NEW2", "ENDS NEW2"},
        patch_case{"OLD", "OLD1", "NEW2", "OLD"},  // line shorter than search
        patch_case{"", "OLD1", "NEW2", ""},
        patch_case{"ANYTHING", "", "NEW2", "ANYTHING"},          // empty search
        patch_case{"OLD1", "OLD1", "", "OLD1"},                  // empty replacement
        patch_case{"value=old1", "OLD1", "NEW2", "value=old1"},  // no case folding
        patch_case{"SAME SAME", "SAME", "SAME", "SAME SAME"},
        // A candidate near the end that fails leaves the scan past the last
        // place a match could start.
        patch_case{"XXXXABXD", "ABCD", "1234", "XXXXABXD"},
        patch_case{"XXXXXXXXXXXXXXXXXXXXABXD", "ABCD", "1234", "XXXXXXXXXXXXXXXXXXXXABXD"},
        patch_case{std::string("A\0\xff\nB", 5), std::string("\0\xff\n", 3), "XYZ", "AXYZB"}),
    [](const auto& info) { return "line_" + std::to_string(info.index); });

}  // namespace
}  // namespace brimzel

namespace brimzel {
namespace {

// The pass's linear-time patch_line against the rule as it reads, over
// random lines from a small alphabet, so that matches overlap and repeat.
TEST(patch_line, linear_scan_agrees_with_the_rule) {
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    auto random_text = [&](size_t size, const char* alphabet, uint32_t letters) {
        std::string text;
        for (size_t i = 0; i < size; ++i) text += alphabet[next(letters)];
        return text;
    };
    static patch_table_storage table;
    for (int round = 0; round < 20000; ++round) {
        std::string search = random_text(1 + next(6), "AB", 2);
        std::string replacement = random_text(next(7), "ABC", 3);
        std::string line = random_text(next(40), "AB", 2);
        std::string expected = line;
        std::string actual = line;
        reference::patch_line(expected, search, replacement);
        patch_line({reinterpret_cast<uint8_t*>(actual.data()), actual.size()},
                   prepare_patch(testing::view_of(search), testing::view_of(replacement), table));
        ASSERT_EQ(actual, expected)
            << "line " << line << " search " << search << " replacement " << replacement;
    }
}

// The scan `chosen`, or for one that needs matches apart, the `pick`th of
// those right for them.
patch_scan any_right_scan(patch_scan chosen, uint32_t pick) {
    if (chosen == patch_scan::nothing || chosen == patch_scan::prefix_table) return chosen;
    const patch_scan right[] = {
        chosen,
        patch_scan::prefix_table,
#if BRIMZEL_VECTOR_BLOCKS
        patch_scan::apart_narrow,
#endif
    };
    return right[pick % (sizeof right / sizeof right[0])];
}

// Lines made of copies of the search text with a few bytes between, so that
// matches come back to back, overlap, cross the scan's 64-byte blocks and
// end lines; search texts up to 17 bytes, on both sides of the length where
// matches that lie apart are found a block at a time. patch_lines gets the
// same lines laid out as in the input, so a window after a line end is
// tried too (LF is in the alphabet).
TEST(patch_line, dense_matches_agree_with_the_rule) {
    uint32_t seed = 777;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    auto random_text = [&](size_t size, const std::string& alphabet) {
        std::string text;
        for (size_t i = 0; i < size; ++i)
            text += alphabet[next(static_cast<uint32_t>(alphabet.size()))];
        return text;
    };
    static patch_table_storage table;
    for (int round = 0; round < 8000; ++round) {
        const std::string alphabet = next(2) == 0 ? "AB\n" : "ABCD\n";
        std::string search = random_text(1 + next(17), alphabet);
        std::string replacement = random_text(next(19), alphabet);
        prepared_patch prepared =
            prepare_patch(testing::view_of(search), testing::view_of(replacement), table);
        // Where matches lie apart, every scan the build and the processor
        // have is right, so each is tried in turn.
        prepared.scan = any_right_scan(prepared.scan, next(3));
        std::string lines;
        std::string expected;
        for (size_t count = 1 + next(4); count > 0; --count) {
            std::string line;
            size_t size = next(300);
            while (line.size() < size)
                line += next(3) == 0 ? random_text(1 + next(3), alphabet) : search;
            std::string patched = line;
            reference::patch_line(patched, search, replacement);
            std::string alone = line;
            patch_line({reinterpret_cast<uint8_t*>(alone.data()), alone.size()}, prepared);
            ASSERT_EQ(alone, patched)
                << "line " << line << " search " << search << " replacement " << replacement;
            lines += line + "\r\n";
            expected += patched + "\r\n";
        }
        patch_lines({reinterpret_cast<uint8_t*>(lines.data()), lines.size()}, prepared);
        ASSERT_EQ(lines, expected) << "search " << search << " replacement " << replacement;
    }
}

// The longest search text a command tail holds fills the prefix table,
// each entry up to the last one the platform's tail capacity gives room for.
TEST(patch_line, a_search_as_long_as_the_tail_holds) {
    const size_t longest = limits::command_tail_capacity;
    const std::string search = std::string(longest - 1, 'A') + "B";
    static patch_table_storage table;
    for (const std::string& line :
         {std::string(longest + 3, 'A') + "BA", std::string(2, 'A') + search,
          search.substr(1) + search, search}) {
        std::string expected = line;
        reference::patch_line(expected, search, "XY");
        std::string actual = line;
        patch_line({reinterpret_cast<uint8_t*>(actual.data()), actual.size()},
                   prepare_patch(testing::view_of(search), testing::view_of("XY"), table));
        EXPECT_EQ(actual, expected) << line.size();
        EXPECT_NE(actual, line) << line.size();
    }
}

TEST_P(patch_line_test, linear_scan_gives_the_same) {
    const patch_case& c = GetParam();
    std::string line = c.line;
    static patch_table_storage table;
    patch_line({reinterpret_cast<uint8_t*>(line.data()), line.size()},
               prepare_patch(testing::view_of(c.search), testing::view_of(c.replacement), table));
    EXPECT_EQ(line, c.patched);
}

// The one scan prepare_patch picks for a run: none where no overwrite can
// change a byte, the prefix table where matches may overlap, and where they
// lie apart the chunked compare, in a build that has one.
TEST(prepare_patch, picks_one_scan_for_the_run) {
    enum class kind { nothing, prefix_table, apart };
    auto kind_of = [](patch_scan scan) {
        if (scan == patch_scan::nothing) return kind::nothing;
        return scan == patch_scan::prefix_table ? kind::prefix_table : kind::apart;
    };
    struct scan_case {
        std::string search;
        std::string replacement;
        kind expected;
    };
    const scan_case cases[] = {
        {"", "NEW2", kind::nothing},
        {"OLD1", "", kind::nothing},
        {"OLD1", "OLD", kind::nothing},  // the overwrite is the search text's start
        {"OLD1", "OLD1", kind::nothing},
        {"OL\rD", "NEW2", kind::nothing},  // no line holds a CR
        {"OLD1", "NEW2", kind::apart},
        {"OLD1", "NEW", kind::apart},
        {"ABCDEFGHIJKLMNOP", "X", kind::apart},  // longest_apart_search bytes
        {"ABCDEFGHIJKLMNOPQ", "X", kind::prefix_table},
        {"ABA", "XYZ", kind::prefix_table},  // its end is its start
        {"AB", "BA", kind::prefix_table},    // the overwrite leaves a start behind
        {"AAAA", "BAAA", kind::prefix_table},
    };
    static patch_table_storage table;
    for (const scan_case& c : cases) {
        const kind expected =
            c.expected == kind::apart && !BRIMZEL_VECTOR_BLOCKS ? kind::prefix_table : c.expected;
        prepared_patch prepared =
            prepare_patch(testing::view_of(c.search), testing::view_of(c.replacement), table);
        EXPECT_EQ(kind_of(prepared.scan), expected) << c.search << " by " << c.replacement;
    }
}

}  // namespace
}  // namespace brimzel
