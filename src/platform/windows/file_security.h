// Who may reach the run's files and its turns: the user the run belongs to.
#pragma once

#include <windows.h>

#include "../../status.h"

namespace brimzel::windows {

// For creating "temp.tf_": the user alone may open it, whatever the folder
// would hand down, so that the patched text of a file that others may not
// read is never theirs to read either. Null when the user cannot be told.
[[nodiscard]] SECURITY_ATTRIBUTES* user_only();

// Makes the open file `file` the user's alone, where its volume keeps access
// control (FAT keeps none): one that this run `made` already is, as it was
// made with user_only(); any other must be owned by the user (or, for an
// administrator, by the group the user's files belong to) and is refused
// otherwise. The handle needs READ_CONTROL and WRITE_DAC.
[[nodiscard]] status make_users_own(HANDLE file, bool made);

// For the mutexes that stand for a folder: every user may wait for one and
// let it go, and no one may change who may, so that runs of every user and
// every session of the machine take turns.
[[nodiscard]] SECURITY_ATTRIBUTES* waitable_by_everyone();

}  // namespace brimzel::windows
