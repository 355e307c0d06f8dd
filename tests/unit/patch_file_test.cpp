// The pass over a whole file: line reading, the end test, writing, and what
// the temporary file holds when the pass fails.
#include <gtest/gtest.h>

#include <string>

#include "backend_limits.h"
#include "memory_platform.h"
#include "patch_file.h"
#include "reference.h"

namespace brimzel {
namespace {

using testing::memory_platform;
using testing::view_of;

struct pass_case {
    std::string name;
    std::string input;
    bool works;
    std::string temporary;  // what "temp.tf_" holds afterwards
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const pass_case& c, std::ostream* out) { *out << ::testing::PrintToString(c.name); }

// Runs the pass over `system` and closes whatever it left open, as the
// failure trap or the replacing stage would; `left_open` tells whether the
// named file was left open, which only a failure does (the temporary file
// stays open after a pass that worked, for its copy).
status run_pass(memory_platform& system, const std::string& name, const std::string& search,
                const std::string& replacement, bool* left_open = nullptr) {
    static pass_files files;
    static pass_storage storage;
    run_fields fields{view_of(name), view_of(search), view_of(replacement), {}};
    status outcome = patch_file(system, files, fields, storage);
    if (left_open != nullptr) *left_open = files.input.is_open();
    if (outcome == status::ok) {
        EXPECT_TRUE(files.temporary.is_open());
    }
    if (files.input.is_open()) (void)files.input.close(system);
    if (files.temporary.is_open()) (void)files.temporary.close(system, durability::as_written);
    return outcome;
}

const std::string long_line(max_text_size, 'L');

class patch_file_test : public ::testing::TestWithParam<pass_case> {};

TEST_P(patch_file_test, reads_patches_and_writes_every_line) {
    const pass_case& c = GetParam();
    for (size_t read_size : {1, 2, 3, 512, 65536}) {
        memory_platform system;
        system.read_size = read_size;
        system.files["DATA.TXT"].bytes = c.input;
        bool left_open = false;
        status outcome = run_pass(system, "DATA.TXT", "OLD1", "NEW2", &left_open);
        EXPECT_EQ(outcome == status::ok, c.works) << "read size " << read_size;
        EXPECT_EQ(system.files["temp.tf_"].bytes, c.temporary) << "read size " << read_size;
        EXPECT_EQ(left_open, !c.works) << "read size " << read_size;
    }
}

INSTANTIATE_TEST_SUITE_P(
    inputs, patch_file_test,
    ::testing::Values(
        pass_case{"two_lines", "A OLD1\r\nOLD1 B\r\n", true, "A NEW2\r\nNEW2 B\r\n"},
        pass_case{"one_empty_line", "\r\n", true, "\r\n"},
        pass_case{"end_byte_after_last_line", "A\r\nB\r\n\x1a", true, "A\r\nB\r\n"},
        pass_case{"end_byte_drops_the_rest", "A\r\nB\r\n\x1aOLD1\r\nJUNK", true, "A\r\nB\r\n"},
        pass_case{"cr_cr_lf", "A\r\r\nB\r\n", true, "A\r\n\nB\r\n"},
        pass_case{"cr_then_text", "A\rXB\r\n", true, "A\r\nB\r\n"},
        pass_case{"any_byte_after_cr", std::string("A\r\0B\r\x1f", 6), true, "A\r\nB\r\n"},
        pass_case{"lf_inside_a_line", "A\nOLD1\r\n", true, "A\nNEW2\r\n"},
        pass_case{"nul_is_data", std::string("\0OLD1\0\r\n", 8), true,
                  std::string("\0NEW2\0\r\n", 8)},
        pass_case{"longest_line", long_line + "\r\n", true, long_line + "\r\n"},
        pass_case{"no_match_across_lines", "OL\r\nD1\r\n", true, "OL\r\nD1\r\n"},
        pass_case{"empty_input", "", false, ""}, pass_case{"only_end_byte", "\x1a", false, ""},
        pass_case{"last_line_without_cr", "A\r\nB", false, "A\r\n"},
        pass_case{"last_byte_is_cr", "A\r\nB\r", false, "A\r\n"},
        pass_case{"end_byte_after_cr", "A\r\nB\r\x1a", false, "A\r\n"},
        pass_case{"end_byte_inside_a_line", "A\r\nB\x1a\r\n", false, "A\r\n"},
        pass_case{"lf_line_ends", "A\nB\n", false, ""},
        pass_case{"line_too_long", "A\r\n" + long_line + "L\r\n", false, "A\r\n"}),
    [](const auto& info) { return info.param.name; });

// Found by the fuzzer: lines are patched many at a time, and a search text
// with a CR in it must not match across a line end.
TEST(patch_file, never_matches_across_a_line_end) {
    memory_platform system;
    system.files["DATA.TXT"].bytes = "ZAXXXB\r\nZAXXXB\r\x02\r\n";
    ASSERT_EQ(run_pass(system, "DATA.TXT", "AXXXB\r", "YYYYYYY"), status::ok);
    EXPECT_EQ(system.files["temp.tf_"].bytes, "ZAXXXB\r\nZAXXXB\r\n\r\n");
    system.files["DATA.TXT"].bytes = "AB\r\nAB\r\nCD\r\n";
    ASSERT_EQ(run_pass(system, "DATA.TXT", "\nC", "XY"), status::ok);
    EXPECT_EQ(system.files["temp.tf_"].bytes, "AB\r\nAB\r\nCD\r\n");
}

// Found by the fuzzer: a replacement with a CR writes one into the line, and
// the next match right after it is still a match.
TEST(patch_file, a_cr_written_into_a_line_does_not_end_it) {
    memory_platform system;
    system.files["DATA.TXT"].bytes = "ABAB\r\nABAB\r\n";
    ASSERT_EQ(run_pass(system, "DATA.TXT", "AB", "X\r"), status::ok);
    EXPECT_EQ(system.files["temp.tf_"].bytes, "X\rX\r\r\nX\rX\r\r\n");
}

// Files of many blocks: lines of every length up to the longest, so that a
// line's start, its CR, the byte after it and matches fall on every side of
// a block's end, read in pieces smaller than a block, of a block and larger;
// and lines that fail there, one just too long and one longer than the
// whole buffer.
TEST(patch_file, lines_across_blocks_agree_with_the_rule) {
    const size_t lengths[] = {max_text_size, 0,  1, max_text_size - 1,
                              4093,          80, 5, max_text_size - 3};
    std::string lines;
    for (size_t i = 0; lines.size() < 5 * limits::file_block_size; ++i) {
        std::string line(lengths[i % 8], static_cast<char>('A' + i % 23));
        for (size_t at : {size_t{0}, line.size() / 2, line.size() - 4}) {
            if (line.size() >= 4) line.replace(at, 4, "OLD1");
        }
        lines += line + "\r\n";
    }
    const std::string inputs[] = {
        lines,
        lines + "\x1aOLD1\r\n",
        lines + std::string(max_text_size + 1, 'L') + "\r\n",
        lines + std::string(2 * limits::file_block_size, 'L'),
    };
    for (const std::string& input : inputs) {
        reference::pass_result expected = reference::patch_pass(input, "OLD1", "NEW2");
        for (size_t read_size : {size_t{4093}, limits::file_block_size, size_t{1} << 22}) {
            memory_platform system;
            system.read_size = read_size;
            system.files["DATA.TXT"].bytes = input;
            status outcome = run_pass(system, "DATA.TXT", "OLD1", "NEW2");
            EXPECT_EQ(outcome == status::ok, expected.works) << "read size " << read_size;
            EXPECT_TRUE(system.files["temp.tf_"].bytes == expected.temporary)
                << "read size " << read_size << ", input of " << input.size() << " bytes";
        }
    }
}

TEST(patch_file, fails_before_reading_for_a_name_the_rules_refuse) {
    memory_platform system;
    system.files["A.B.C"].bytes = "A\r\n";
    EXPECT_EQ(run_pass(system, "A.B.C", "A", "B"), status::failed);
    EXPECT_EQ(system.files.count("temp.tf_"), 0u);
}

TEST(patch_file, allows_a_full_path_of_129_bytes_and_no_more) {
    for (size_t directory : {124u, 125u}) {
        memory_platform system;
        system.current_directory_size = directory;
        system.files["A.TXT"].bytes = "A\r\n";
        status outcome = run_pass(system, "A.TXT", "A", "B");
        EXPECT_EQ(outcome == status::ok, directory + 5 <= 129) << directory;
        EXPECT_EQ(system.files.count("temp.tf_"), outcome == status::ok ? 1u : 0u);
    }
}

TEST(patch_file, refuses_a_temporary_file_that_is_the_named_file) {
    memory_platform system;
    system.files["temp.tf_"].bytes = "OLD1\r\n";
    EXPECT_EQ(run_pass(system, "temp.tf_", "OLD1", "NEW2"), status::failed);
    EXPECT_EQ(system.files["temp.tf_"].bytes, "OLD1\r\n");
}

TEST(patch_file, commits_the_temporary_file_and_fails_when_the_disk_fills) {
    memory_platform system;
    system.files["DATA.TXT"].bytes = "OLD1\r\n";
    ASSERT_EQ(run_pass(system, "DATA.TXT", "OLD1", "NEW2"), status::ok);
    EXPECT_EQ(system.events,
              (std::vector<std::string>{"close DATA.TXT", "commit temp.tf_", "close temp.tf_"}))
        << "the temporary file is committed while it is still open";

    system.disk_room = 5;
    EXPECT_EQ(run_pass(system, "DATA.TXT", "OLD1", "NEW2"), status::failed);
}

}  // namespace
}  // namespace brimzel
