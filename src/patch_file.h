// The pass over the named file: every line read, patched and written to the
// temporary file.
#pragma once

#include "buffered_file.h"
#include "command_fields.h"
#include "prepared_patch.h"

namespace brimzel {

inline constexpr text_constant temporary_file_name{"temp.tf_"};

// The two files of the pass; whatever is still open when a run fails is
// closed by the failure trap.
struct pass_files {
    input_file input;
    output_file temporary;
};

// What the pass keeps besides its files: a line that did not lie whole in
// the input buffer, and the search text's table.
struct pass_storage {
    uint8_t line[max_text_size] = {};
    patch_table_storage patch_table;
};

// Opens both files, patches every line of the named file into the temporary
// file, and closes the named file; the temporary file is left open, every
// byte of it on stable storage, for the copy to be made from it.
[[nodiscard]] status patch_file(platform& system, pass_files& files, const run_fields& fields,
                                pass_storage& storage);

}  // namespace brimzel
