// The delete of the named file and the copy that takes its name: what the
// delete records of the file, and the copy made under the entry's own
// spelling once that entry has gone.
#pragma once

#include <windows.h>

#include "../../status.h"
#include "../../text.h"
#include "brimzel_backend/deleted_file.h"
#include "name_resolution.h"

namespace brimzel::windows {

// Records in `deleted` what the copy needs of the file open at `file`,
// found as `found`, and marks the file deleted: it goes once its last
// handle is closed. False, with `deleted` not recorded, where either fails.
[[nodiscard]] bool record_and_delete(HANDLE file, const entry& found, deleted_file& deleted);

// The name the copy takes in place of `destination` (path_capacity units
// each): the entry's own spelling after the destination's folder part, and
// the attributes it takes, read-only among them until it is checked.
[[nodiscard]] status name_the_copy(const deleted_file& deleted, wchar_t* destination,
                                   DWORD& attributes);

// Creates the copy under `name`, where nothing is, waiting a while for the
// deleted file's entry to go where another program still holds it open.
[[nodiscard]] status create_copy(const wchar_t* name, DWORD attributes,
                                 const deleted_file& deleted, HANDLE& copy);

// Every byte from where `source` stands to its end, written to `copy`
// through `buffer`.
[[nodiscard]] status copy_through(HANDLE source, HANDLE copy, byte_span buffer);

}  // namespace brimzel::windows
