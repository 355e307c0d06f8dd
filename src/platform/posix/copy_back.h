// How a deleted file's text comes back under its name: what is learnt of
// the file before it is deleted, the copy made unnamed before the delete or
// under the name after it, and the naming of a finished unnamed copy.
#pragma once

#include "../../status.h"
#include "../../text.h"
#include "../../text_digest.h"
#include "brimzel_backend/deleted_file.h"
#include "write_behind.h"

namespace brimzel::posix {

// What prepare_copy takes for a file system without unnamed files, rather
// than a failure: the copy is then made under the name once the file is
// deleted.
[[nodiscard]] bool lacks_unnamed_files(int error);

// What delete_file and prepare_copy learn of the file `path`: refused
// unless it is a writable regular file whose attributes can be kept.
[[nodiscard]] status record_file(const char* path, deleted_file& deleted);

// Where the file system has no unnamed files, the copy is created under its
// name once the file there is deleted, and is read-only until every byte is
// in it, so that a run that finds a part of it cannot delete it as the
// named file.
[[nodiscard]] status create_named_copy(const char* destination, const deleted_file& deleted,
                                       int& file);

// Links the finished unnamed copy under `destination`, only where nothing
// is: by its descriptor where the process may (CAP_DAC_READ_SEARCH), else
// through its entry in /proc.
[[nodiscard]] status name_copy(int file, const char* destination);

// Whether name_copy will be able to name the copy once `destination`, which
// is still there, has been deleted: each way of linking is tried against the
// name that is taken, and one that gets as far as finding the name taken
// (EEXIST) works. Had the file gone meanwhile, the copy is named already,
// which the delete that follows undoes.
[[nodiscard]] status can_name_copy(int file, const char* destination);

// Every byte of `from`, from its start, appended to `to`, with the digest
// of every byte handed to the copy. Each piece is read straight into a
// buffer of the second thread's, digested there while it is in the cache,
// and written from there by that thread while the next piece is read: the
// copy then takes about as long as the writes alone, less than the kernel's
// own copy (copy_file_range), which reads and writes in turn, and no read
// of the finished copy is needed. Every piece handed over is in the copy,
// or the failure told, before the copy can be closed.
[[nodiscard]] status copy_with_digest(int from, int to, write_behind& writes, text_digest& copied);

// Every byte of `from`, from its start, appended to `to`: by the kernel
// where it can, else through `buffer`.
[[nodiscard]] status fill_copy(int from, int to, byte_span buffer);

}  // namespace brimzel::posix
