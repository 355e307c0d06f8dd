// A whole run over the in-memory platform: the replacing stage, its checks,
// and what the failure trap leaves behind.
#include "run_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "backend_limits.h"
#include "memory_platform.h"

namespace brimzel {
namespace {

using testing::memory_platform;
using testing::string_of;

// Compared with the whole console text, so a message printed twice fails just as a missing one
// does.
const std::string failure = "Brimzel error...\r\n";

// The tail may be in small letters, but the name must be given as the run looks it up, in
// capitals, or the file is not found. Each caller gets a platform of its own and can set further
// faults on it before the run.
memory_platform platform_with(const std::string& tail, const std::string& name,
                              const std::string& text) {
    memory_platform system;
    system.tail = tail;
    system.files[name].bytes = text;
    return system;
}

// The in-memory platform with each opening of a file for writing among its
// events: the first change a run makes on the disk.
class platform_with_writes : public memory_platform {
public:
    platform_with_writes(const std::string& tail, const std::string& name,
                         const std::string& text) {
        this->tail = tail;
        files[name].bytes = text;
    }
    status open_for_writing(text_view name, file_handle other, file_handle& handle) override {
        events.push_back("open for writing " + string_of(name));
        return memory_platform::open_for_writing(name, other, handle);
    }
};

// The same events, each as often, in any order.
::testing::AssertionResult same_events(std::vector<std::string> events,
                                       std::vector<std::string> expected) {
    std::sort(events.begin(), events.end());
    std::sort(expected.begin(), expected.end());
    if (events == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(events) << ", expected "
                                         << ::testing::PrintToString(expected);
}

struct ordering {
    std::string first;
    std::string then;
    std::string why;
};

// Each first event happens (its first time) before the then event.
void expect_orderings(const std::vector<std::string>& events,
                      const std::vector<ordering>& orderings) {
    for (const ordering& pair : orderings) {
        auto first = std::find(events.begin(), events.end(), pair.first);
        auto then = std::find(events.begin(), events.end(), pair.then);
        EXPECT_TRUE(first != events.end() && then != events.end() && first < then)
            << "\"" << pair.first << "\" must come before \"" << pair.then << "\": " << pair.why
            << "\nevents: " << ::testing::PrintToString(events);
    }
}

// The orderings of the replacing stage that keep a whole text on the disk,
// in the file or in "temp.tf_", at every moment, and another run out of it.
// Any other order of its steps is the backend's to choose.
const std::vector<ordering> replacing_orderings{
    {"claim temp.tf_ and DATA.TXT", "open for writing temp.tf_",
     "a waiting run writes nothing before the run ahead has let go"},
    {"close DATA.TXT", "delete DATA.TXT", "the file is deleted once the run has let go of it"},
    {"commit temp.tf_", "delete DATA.TXT", "the text is on the disk before the file goes"},
    {"read-only temp.tf_", "delete DATA.TXT",
     "a run cut short after the delete leaves temp.tf_ for no run to empty"},
    {"hold interrupts", "delete DATA.TXT", "the interrupt key cannot stop the replacing stage"},
    {"delete temp.tf_", "release interrupts", "nor cut it short before temp.tf_ is gone"},
    {"writable temp.tf_", "delete temp.tf_", "temp.tf_ is deleted as the last step"},
    {"delete temp.tf_", "release temp.tf_", "the claim outlasts temp.tf_"},
};

TEST(run_patcher, replaces_the_named_file_and_prints_nothing) {
    platform_with_writes system("data.txt old1 new2", "DATA.TXT", "OLD1\r\n");
    EXPECT_EQ(run_patcher(system), exit_success);
    EXPECT_EQ(system.console, "");
    EXPECT_EQ(system.files.size(), 1u);
    EXPECT_EQ(system.files["DATA.TXT"].bytes, "NEW2\r\n");
    std::vector<std::string> expected{"claim temp.tf_ and DATA.TXT",
                                      "open for writing temp.tf_",
                                      "close DATA.TXT",
                                      "commit temp.tf_",
                                      "hold interrupts",
                                      "close temp.tf_",
                                      "read-only temp.tf_",
                                      "delete DATA.TXT",
                                      "copy temp.tf_ DATA.TXT >nul",
                                      "commit DATA.TXT",
                                      "writable DATA.TXT",
                                      "writable temp.tf_",
                                      "delete temp.tf_",
                                      "release interrupts",
                                      "release temp.tf_"};
    // Where the copy is checked by reading it back, it is opened and closed.
    if (!brimzel::limits::copy_checked_by_size) expected.push_back("close DATA.TXT");
    EXPECT_TRUE(same_events(system.events, expected));
    expect_orderings(system.events, replacing_orderings);
    expect_orderings(
        system.events,
        {{"close temp.tf_", "copy temp.tf_ DATA.TXT >nul",
          "an interpreter that copies by name sees every byte only once the file is closed"},
         {"delete DATA.TXT", "copy temp.tf_ DATA.TXT >nul", "the copy takes the file's place"},
         {"commit DATA.TXT", "writable temp.tf_",
          "temp.tf_ is kept until the copy is on the disk"},
         {"commit DATA.TXT", "writable DATA.TXT",
          "a copy cut short keeps the read-only mark it took from temp.tf_"}});
    EXPECT_FALSE(system.files["DATA.TXT"].read_only);
    EXPECT_EQ(system.redirections, std::vector<std::string>{" >nul"});
}

// Where the backend makes the copy before the delete, the copy is checked
// then, and from the delete on only naming it is left.
TEST(run_patcher, checks_a_prepared_copy_before_the_delete) {
    platform_with_writes system("data.txt old1 new2", "DATA.TXT", "OLD1\r\n");
    system.prepares_copies = true;
    if constexpr (limits::digest_lanes == 0) {
        // A digest that only counts cannot vouch for a copy: where a backend
        // checks by size, a prepared copy fails the run with nothing changed.
        EXPECT_EQ(run_patcher(system), exit_failure);
        EXPECT_EQ(system.files["DATA.TXT"].bytes, "OLD1\r\n");
        ASSERT_EQ(system.files.count("temp.tf_"), 1u);
        EXPECT_FALSE(system.files["temp.tf_"].read_only);
        return;
    }
    EXPECT_EQ(run_patcher(system), exit_success);
    EXPECT_EQ(system.files.size(), 1u);
    EXPECT_EQ(system.files["DATA.TXT"].bytes, "NEW2\r\n");
    EXPECT_TRUE(
        same_events(system.events,
                    {"claim temp.tf_ and DATA.TXT", "open for writing temp.tf_", "close DATA.TXT",
                     "commit temp.tf_", "hold interrupts", "prepare DATA.TXT", "close temp.tf_",
                     "read-only temp.tf_", "delete DATA.TXT", "name DATA.TXT",
                     "close (copy of DATA.TXT)", "writable temp.tf_", "delete temp.tf_",
                     "release interrupts", "release temp.tf_"}));
    expect_orderings(system.events, replacing_orderings);
    expect_orderings(
        system.events,
        {{"prepare DATA.TXT", "close temp.tf_", "the copy is made through temp.tf_'s own handle"},
         {"prepare DATA.TXT", "delete DATA.TXT",
          "a copy that cannot be made or trusted fails the run with nothing changed"},
         {"delete DATA.TXT", "name DATA.TXT", "the copy takes the file's place"},
         {"name DATA.TXT", "close (copy of DATA.TXT)", "an unnamed copy that is closed is gone"},
         {"name DATA.TXT", "writable temp.tf_", "temp.tf_ is kept until the copy has its name"}});
}

// The copy is given what the delete found out about the file it deleted.
TEST(run_patcher, hands_the_deleted_files_record_to_its_copy) {
    memory_platform system = platform_with("data.txt old1 new2", "DATA.TXT", "OLD1\r\n");
    // The two files get different permissions, so a copy that took them from the temporary file
    // would end with 0600 and not 04750. The value includes the set-user-ID bit, which must
    // survive as well.
    system.files["DATA.TXT"].permissions = 04750;
    system.files["temp.tf_"].permissions = 0600;  // left by an earlier run
    EXPECT_EQ(run_patcher(system), exit_success);
    EXPECT_EQ(system.records_handed_on, std::vector<bool>{true});
    EXPECT_EQ(system.files["DATA.TXT"].permissions, 04750u);
}

// A run cut short after the delete leaves "temp.tf_" read-only with the only
// whole text; the next run, waiting or new, changes nothing.
TEST(run_patcher, changes_nothing_while_a_read_only_temporary_file_holds_a_text) {
    // The named file holds the first seven bytes of the patched text, as a copy cut short would
    // leave it, and the temporary file holds all eleven. Emptying or replacing the temporary file
    // here would lose the remaining lines for good.
    memory_platform system = platform_with("data.txt old1 new2", "DATA.TXT", "NEW2\r\nB");
    system.files["temp.tf_"] = {"NEW2\r\nBBB\r\n", true};
    EXPECT_EQ(run_patcher(system), exit_failure);
    EXPECT_EQ(system.console, failure);
    EXPECT_EQ(system.files["DATA.TXT"].bytes, "NEW2\r\nB");
    EXPECT_EQ(system.files["temp.tf_"].bytes, "NEW2\r\nBBB\r\n");
    EXPECT_TRUE(system.files["temp.tf_"].read_only);
}

// A delete that fails once the file is gone leaves "temp.tf_" read-only
// with the only whole text, so that the next run in the folder, on any
// file, refuses to empty it. One refused with the file still there lets
// the next run write "temp.tf_" again (named_file_read_only below).
TEST(run_patcher, keeps_the_temporary_file_read_only_after_a_delete_that_failed_part_way) {
    memory_platform system = platform_with("data.txt old1 new2", "DATA.TXT", "OLD1\r\n");
    system.delete_fails_part_way = true;
    EXPECT_EQ(run_patcher(system), exit_failure);
    EXPECT_EQ(system.console, failure);
    EXPECT_EQ(system.files.count("DATA.TXT"), 0u);
    EXPECT_EQ(system.files["temp.tf_"].bytes, "NEW2\r\n");
    EXPECT_TRUE(system.files["temp.tf_"].read_only);

    system.console.clear();
    system.files["OTHER.TXT"].bytes = "AAAA\r\n";
    system.tail = "other.txt aaaa bbbb";
    EXPECT_EQ(run_patcher(system), exit_failure);
    EXPECT_EQ(system.console, failure);
    EXPECT_EQ(system.files["OTHER.TXT"].bytes, "AAAA\r\n");
    EXPECT_EQ(system.files["temp.tf_"].bytes, "NEW2\r\n");
    EXPECT_TRUE(system.files["temp.tf_"].read_only);
}

// A copy made after the delete, of the right length but other bytes, is
// caught where it is read back against what the pass wrote. Where it is
// checked by its size (DOS, whose interpreter's COPY is trusted for the
// bytes), it passes.
TEST(run_patcher, checks_the_bytes_of_a_copy_of_the_right_length) {
    memory_platform system = platform_with("data.txt old1 new2", "DATA.TXT", "OLD1\r\n");
    system.copies_hold_instead = "NEW3\r\n";
    if (limits::copy_checked_by_size) {
        EXPECT_EQ(run_patcher(system), exit_success);
        EXPECT_EQ(system.files["DATA.TXT"].bytes, "NEW3\r\n");
        return;
    }
    EXPECT_EQ(run_patcher(system), exit_failure);
    EXPECT_EQ(system.console, failure);
    EXPECT_EQ(system.files["temp.tf_"].bytes, "NEW2\r\n");
    EXPECT_TRUE(system.files["temp.tf_"].read_only);
}

TEST(run_patcher, fails_with_the_message_once_and_status_one) {
    memory_platform system = platform_with("missing.txt a b", "DATA.TXT", "A\r\n");
    EXPECT_EQ(run_patcher(system), exit_failure);
    EXPECT_EQ(system.console, failure);
    // Looked up with count, since indexing the map would create the very entry that must be
    // absent.
    EXPECT_EQ(system.files.count("temp.tf_"), 0u);
}

TEST(run_patcher, changes_nothing_when_the_temporary_file_cannot_be_claimed) {
    memory_platform system = platform_with("data.txt old1 new2", "DATA.TXT", "OLD1\r\n");
    system.claim_refused = true;
    EXPECT_EQ(run_patcher(system), exit_failure);
    EXPECT_EQ(system.console, failure);
    // One file means that no temporary file was created, and the empty event list below means that
    // nothing was closed, deleted or released either: a claim that was refused must not be let go.
    EXPECT_EQ(system.files.size(), 1u);
    EXPECT_EQ(system.files["DATA.TXT"].bytes, "OLD1\r\n");
    EXPECT_EQ(system.events, std::vector<std::string>{});
}

// The claim outlasts the temporary file's close, whichever stage fails.
TEST(run_patcher, holds_the_claim_until_the_temporary_file_is_closed) {
    // The text has no line end, which makes the pass fail after both files are open. Both are then
    // closed without a commit, and the claim goes last. In the second run the named file is never
    // opened, so the claim is all there is to undo.
    memory_platform failing_pass = platform_with("data.txt old1 new2", "DATA.TXT", "OLD1");
    EXPECT_EQ(run_patcher(failing_pass), exit_failure);
    EXPECT_EQ(failing_pass.events,
              (std::vector<std::string>{"claim temp.tf_ and DATA.TXT", "close DATA.TXT",
                                        "close temp.tf_", "release temp.tf_"}));

    memory_platform missing = platform_with("missing.txt a b", "DATA.TXT", "A\r\n");
    EXPECT_EQ(run_patcher(missing), exit_failure);
    EXPECT_EQ(missing.events,
              (std::vector<std::string>{"claim temp.tf_ and MISSING.TXT", "release temp.tf_"}));
}

// "copy temp.tf_ " and " >nul" take 19 bytes of the command.
inline constexpr size_t longest_name = max_copy_command_size - 19;

TEST(run_patcher, copies_back_a_name_as_long_as_the_command_takes) {
    std::string name = std::string(longest_name - 4, 'N') + ".TXT";
    memory_platform system = platform_with(name + " old1 new2", name, "OLD1\r\n");
    EXPECT_EQ(run_patcher(system), exit_success);
    EXPECT_EQ(system.files[name].bytes, "NEW2\r\n");
    EXPECT_EQ(system.files.count("temp.tf_"), 0u);
}

// Each way the replacing stage can fail. Every one shows the message once,
// ends with status 1 and the claim let go, and keeps "temp.tf_" with the
// whole patched text; those found before the delete leave the named file
// as it was, and the others leave what the copy made of it.
struct replacing_fault {
    std::string name;
    std::string file_name;
    // Must begin with OLD1 and hold it nowhere else, because the test works out the patched text
    // by overwriting the first four bytes.
    std::string text;
    // Runs after the files are set up and before the run starts, so it can change a file or set a
    // fault on the platform.
    std::function<void(memory_platform&)> arrange;
    bool found_before_the_delete;
    std::string named_file_after;  // when the delete was reached
};

// Found by GoogleTest through the argument's namespace; without it a failing case would be listed
// as the raw bytes of the struct.
void PrintTo(const replacing_fault& fault, std::ostream* out) { *out << fault.name; }

class replacing_stage_fault : public ::testing::TestWithParam<replacing_fault> {};

TEST_P(replacing_stage_fault, keeps_the_whole_text_in_the_temporary_file) {
    const replacing_fault& fault = GetParam();
    std::string tail = fault.file_name + " old1 new2";
    for (char& byte : tail)
        byte = static_cast<char>(std::tolower(static_cast<unsigned char>(byte)));
    memory_platform system = platform_with(tail, fault.file_name, fault.text);
    fault.arrange(system);
    std::string patched = fault.text;
    patched.replace(0, 4, "NEW2");

    EXPECT_EQ(run_patcher(system), exit_failure);
    EXPECT_EQ(system.console, failure);
    EXPECT_EQ(system.files["temp.tf_"].bytes, patched);
    // Read-only from the delete on, so that no later run empties it.
    EXPECT_EQ(system.files["temp.tf_"].read_only, !fault.found_before_the_delete);
    EXPECT_EQ(system.events.back(), "release temp.tf_");
    bool deleted = std::find(system.events.begin(), system.events.end(),
                             "delete " + fault.file_name) != system.events.end();
    EXPECT_EQ(deleted, !fault.found_before_the_delete);
    if (fault.found_before_the_delete) {
        EXPECT_EQ(system.files[fault.file_name].bytes, fault.text);
    } else {
        EXPECT_EQ(system.files[fault.file_name].bytes, fault.named_file_after);
    }
}

INSTANTIATE_TEST_SUITE_P(
    run_patcher, replacing_stage_fault,
    ::testing::Values(
        replacing_fault{"named_file_read_only", "DATA.TXT", "OLD1\r\n",
                        [](memory_platform& system) { system.files["DATA.TXT"].read_only = true; },
                        true, ""},
        replacing_fault{"name_too_long_for_the_command",
                        std::string(longest_name - 3, 'N') + ".TXT", "OLD1\r\n",
                        [](memory_platform&) {}, true, ""},
        replacing_fault{"interpreter_missing", "DATA.TXT", "OLD1\r\n",
                        [](memory_platform& system) { system.interpreter_missing = true; }, true,
                        ""},
        replacing_fault{"copy_comes_back_short", "DATA.TXT", "OLD1\r\nB\r\n",
                        [](memory_platform& system) { system.bytes_lost_by_copy = 1; }, false,
                        "NEW2\r\nB\r"},
        replacing_fault{"copy_never_arrives", "DATA.TXT", "OLD1\r\n",
                        [](memory_platform& system) { system.bytes_lost_by_copy = 6; }, false, ""},
        // Other bytes, and one more of them.
        replacing_fault{"copy_holds_another_text", "DATA.TXT", "OLD1\r\n",
                        [](memory_platform& system) {
                            system.copies_hold_instead = "X\r\nYZ\r\n";
                        },
                        false, "X\r\nYZ\r\n"},
        replacing_fault{"prepared_copy_holds_another_text", "DATA.TXT", "OLD1\r\n",
                        [](memory_platform& system) {
                            system.prepares_copies = true;
                            system.copies_hold_instead = "X\r\nYZ\r\n";
                        },
                        true, ""},
        replacing_fault{"prepared_copy_comes_back_short", "DATA.TXT", "OLD1\r\nB\r\n",
                        [](memory_platform& system) {
                            system.prepares_copies = true;
                            system.copies_hold_instead = "NEW2\r\nB\r";
                        },
                        true, ""},
        replacing_fault{"copy_cannot_be_prepared", "DATA.TXT", "OLD1\r\n",
                        [](memory_platform& system) { system.prepare_refused = true; }, true, ""}),
    [](const ::testing::TestParamInfo<replacing_fault>& info) { return info.param.name; });

// A byte the backend's copy cannot carry (% and ' where a command
// interpreter reads the copy) is refused before the delete; elsewhere the
// name is copied back like any other.
TEST(run_patcher, refuses_only_the_bytes_the_copy_cannot_carry) {
    for (std::string name : {"A%PATH%B.TXT", "A'B.TXT"}) {
        std::string tail = name + " old1 new2";
        for (char& byte : tail)
            byte = static_cast<char>(std::tolower(static_cast<unsigned char>(byte)));
        memory_platform system = platform_with(tail, name, "OLD1\r\n");
        bool refused = limits::copy_command_cannot_carry(static_cast<unsigned char>(name[1]));
        EXPECT_EQ(run_patcher(system), refused ? exit_failure : exit_success) << name;
        EXPECT_EQ(system.files[name].bytes, refused ? "OLD1\r\n" : "NEW2\r\n") << name;
        EXPECT_EQ(system.files.count("temp.tf_"), refused ? 1u : 0u) << name;
        bool deleted = std::find(system.events.begin(), system.events.end(), "delete " + name) !=
                       system.events.end();
        EXPECT_EQ(deleted, !refused) << name;
    }
}

// Each line is 702 bytes, so the two need 1404 and the room of 1000 runs out during the second.
// The named file must be untouched, since the delete comes only after a complete temporary file.
TEST(run_patcher, leaves_a_partly_written_temporary_file_when_the_disk_fills) {
    std::string text(700, 'A');
    text += "\r\n";
    memory_platform system = platform_with("data.txt old1 new2", "DATA.TXT", text + text);
    system.disk_room = 1000;
    EXPECT_EQ(run_patcher(system), exit_failure);
    EXPECT_EQ(system.console, failure);
    EXPECT_EQ(system.files["DATA.TXT"].bytes, text + text);
    EXPECT_EQ(system.files.count("temp.tf_"), 1u);
}

// A full disk whose failure shows only at a later write, at the commit or
// at the close, as a backend that writes behind the pass or from a buffer
// shows it: the run still ends in the failure trap, before the named file
// is deleted, whether the copy is made before the delete or after it.
TEST(run_patcher, fails_before_the_delete_when_a_write_fails_late) {
    using write_failure = memory_platform::write_failure;
    std::string text;
    for (int i = 0; text.size() < 3 * limits::file_block_size; ++i) {
        text += "LINE " + std::to_string(i) + " OLD1\r\n";
    }
    struct late_failure {
        write_failure shows;
        size_t disk_room;  // the first write, or the last, finds the disk full
        std::string shown_by;
    };
    for (const late_failure& late :
         {late_failure{write_failure::at_next_write, 1000, "write"},
          late_failure{write_failure::at_commit, text.size() - 1, "commit"},
          late_failure{write_failure::at_close, text.size() - 1, "close"}}) {
        for (bool prepares_copies : {false, true}) {
            SCOPED_TRACE(late.shown_by + (prepares_copies ? ", copy prepared" : ", copy after"));
            memory_platform system = platform_with("data.txt old1 new2", "DATA.TXT", text);
            system.write_failure_shows = late.shows;
            system.disk_room = late.disk_room;
            system.prepares_copies = prepares_copies;
            EXPECT_EQ(run_patcher(system), exit_failure);
            EXPECT_EQ(system.console, failure);
            EXPECT_EQ(system.full_disk_shown_by, late.shown_by);
            // Compared whole, not shown: the text is 3 blocks long.
            EXPECT_TRUE(system.files["DATA.TXT"].bytes == text) << "the named file changed";
            EXPECT_EQ(std::count(system.events.begin(), system.events.end(), "delete DATA.TXT"),
                      0);
            EXPECT_EQ(system.events.back(), "release temp.tf_");
        }
    }
}

// Both runs share one process but not a platform, so anything the failed run left behind in static
// storage would show in the second.
TEST(run_patcher, runs_again_cleanly_after_a_failed_run) {
    memory_platform failing = platform_with("data.txt old1 new2", "DATA.TXT", "OLD1");
    EXPECT_EQ(run_patcher(failing), exit_failure);
    memory_platform working = platform_with("data.txt old1 new2", "DATA.TXT", "OLD1\r\n");
    EXPECT_EQ(run_patcher(working), exit_success);
    EXPECT_EQ(working.files["DATA.TXT"].bytes, "NEW2\r\n");
}

}  // namespace
}  // namespace brimzel
