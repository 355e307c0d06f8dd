// A whole run: the fields, the pass over the file, the replacing stage, and
// the one failure trap.
#pragma once

#include "copy_command.h"
#include "platform/platform.h"

namespace brimzel {

inline constexpr int exit_success = 0;
inline constexpr int exit_failure = 1;

// Runs the job the command tail asks for and returns the exit status:
// exit_success, or exit_failure after "Brimzel error..." on the console.
[[nodiscard]] int run_patcher(platform& system);

// What the replacing stage keeps from one step to the next.
struct replacing_storage {
    copy_command_storage command;
    deleted_file deleted;
};

// Puts the patched text of the temporary file in place of the named file:
// the named file is deleted, the copy command run, checked and committed to
// stable storage, and the temporary file deleted. The command is built, its
// length checked and its interpreter looked for before anything is deleted.
[[nodiscard]] status replace_named_file(platform& system, text_view file_name,
                                        replacing_storage& storage);

}  // namespace brimzel
