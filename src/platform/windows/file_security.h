// Who may reach the run's files and its turns: the user the run belongs to.
#pragma once

#include <windows.h>

#include "../../status.h"

namespace brimzel::windows {

// For creating "temp.tf_": the user alone may open it, whatever the folder
// would hand down, so that the patched text of a file that others may not
// read is never theirs to read either. Null when the user cannot be told.
[[nodiscard]] SECURITY_ATTRIBUTES* user_only();

// Gives an open file the same user-only access; its handle needs WRITE_DAC.
[[nodiscard]] status make_user_only(HANDLE file);

// Whether the open file's owner is the user the run belongs to; its handle
// needs READ_CONTROL.
[[nodiscard]] bool is_owned_by_user(HANDLE file);

// For the mutexes that stand for a folder: every user may wait for one and
// let it go, and no one may change who may, so that runs of every user and
// every session of the machine take turns.
[[nodiscard]] SECURITY_ATTRIBUTES* waitable_by_everyone();

}  // namespace brimzel::windows
