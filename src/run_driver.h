// A whole run: the fields, the pass over the file, the replacing stage, and
// the one failure trap.
#pragma once

#include "buffered_file.h"
#include "copy_command.h"
#include "platform/platform.h"

namespace brimzel {

inline constexpr int exit_success = 0;
inline constexpr int exit_failure = 1;

// Runs the job the command tail asks for and returns the exit status:
// exit_success, or exit_failure after "Brimzel error..." on the console.
[[nodiscard]] int run_patcher(platform& system);

// What the replacing stage keeps from one step to the next, and where it
// reads the copy back to check it: a buffer of the pass's, which is done
// with it by then.
struct replacing_storage {
    copy_command_storage command;
    deleted_file deleted;
    byte_span check;
};

// Puts the patched text of the temporary file, open in `temporary` as the
// pass left it, in place of the named file: the copy is made (before the
// named file is deleted where the backend can), checked against what the
// pass wrote, committed to stable storage, and the temporary file closed
// and deleted. The command is built, its length checked and its
// interpreter looked for before anything is deleted.
[[nodiscard]] status replace_named_file(platform& system, text_view file_name,
                                        output_file& temporary, replacing_storage& storage);

}  // namespace brimzel
