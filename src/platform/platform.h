// The one interface between the program's logic and an operating system.
// The logic decides what a run does and what each result means; a backend
// carries out each operation with its system's calls and says only whether
// it worked: status::failed, and no reason. Within each operation's
// contract below, a backend decides for itself:
//   - how a name finds its file: DOS resolves it as DOS does; POSIX matches
//     each component with the one entry equal to it when letters are
//     compared without case, and keeps that spelling for the whole run;
//     Windows leaves it to its file system, and puts the copy back under
//     the spelling the deleted entry had;
//   - the copy command's form: DOS has its command interpreter run the
//     command as built (DOS 2's without the redirection, which it cannot
//     take); POSIX and Windows carry the copy out themselves, so that no
//     shell reads a name;
//   - the claim: a lock on each directory on POSIX (a record lock on
//     "temp.tf_" where only files open for writing lock, none where nothing
//     locks), a named mutex for each directory on Windows, and on DOS a lock
//     file in each directory held open with sharing denied where DOS shares
//     files between programs (nothing where it runs one at a time);
//   - what deleted_file records: each backend's own, in its include folder.
// A run names two files, `file_name` and "temp.tf_", each always by the
// same bytes: a backend that keeps something for each name (POSIX keeps its
// spelling) holds two, and refuses a third name rather than forget one.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "../status.h"
#include "../text.h"
#include "brimzel_backend/deleted_file.h"

namespace brimzel {

// A backend's handle of an open file, or none. None is the default and all
// zero bits, so that the run's state, which holds two, needs no bytes in the
// program image; every backend gives its open files other values.
struct file_handle {
    int32_t value = 0;

    [[nodiscard]] constexpr bool is_none() const { return value == 0; }
    [[nodiscard]] constexpr bool operator==(const file_handle&) const = default;
};

inline constexpr file_handle no_file{};

// What delete_file learns of the file it deletes, for the copy that puts a
// file back under that name: the run driver carries it from the one call to
// the other, and no backend keeps any of it. Each backend defines its own
// record in its include folder (what its copy needs: the entry's spelling
// on Windows, the permissions, owner, group and extended attributes on
// POSIX, nothing on DOS); the shared logic only holds it and hands it on.
// The copy command the run driver builds, with its two names picked out so
// that a backend without a command interpreter can carry it out itself.
struct copy_command {
    text_view command_line;  // "copy temp.tf_ NAME >nul"
    text_view source;        // "temp.tf_"
    text_view destination;   // NAME
    text_view redirection;   // " >nul", at the end
};

class platform {
public:
    // The raw command tail. Fails only where a backend cannot hold it whole.
    [[nodiscard]] virtual status read_command_tail(text_view& tail) = 0;

    // The length of `name`'s full path: current drive and directory joined
    // with the name, `.` and `..` resolved.
    [[nodiscard]] virtual status measure_full_path(text_view name, size_t& length) = 0;

    // An existing file, for reading only. Refused: a name that resolves to no
    // entry or, where letters are compared without case, to more than one;
    // a directory; and anything that is not a file on a disk (a device such
    // as CON or NUL, a pipe, a FIFO), which would block the run or never end.
    [[nodiscard]] virtual status open_for_reading(text_view name, file_handle& file) = 0;

    // Waits until no other run holds the current directory's temporary file
    // or the file `name` (however each run spells it, from whatever current
    // directory), then holds both for this run until
    // release_temporary_file() or the end of the process, however it ends;
    // nothing is left behind either way. Where the file system has no lock
    // to give, the run goes on without one. Fails, with nothing changed, only
    // when waiting itself fails.
    [[nodiscard]] virtual status claim_temporary_file(text_view name) = 0;
    virtual void release_temporary_file() = 0;

    // Makes the existing file `name` read-only, or writable again, and
    // leaves the rest of what it is as it was. A read-only "temp.tf_" is
    // refused by open_for_writing and by delete_file, so while it holds the
    // only whole copy of a text no run can empty it. Refused: a name that
    // resolves to no file.
    [[nodiscard]] virtual status set_read_only(text_view name, bool read_only) = 0;

    // Creates `name`, or opens it and empties it. Refused, with the file left
    // as it was: the file `other` is open on (by any of its names; no_file
    // names none), a read-only file (not every system refuses to write to
    // one), a directory, a symbolic link on POSIX, and anything that is not a
    // file on a disk. A backend whose file system may lose a new entry
    // (POSIX) puts the entry on stable storage before it returns.
    [[nodiscard]] virtual status open_for_writing(text_view name, file_handle other,
                                                  file_handle& file) = 0;

    // Up to into.size bytes; a count of 0 is the physical end.
    [[nodiscard]] virtual status read(file_handle file, byte_span into, size_t& count) = 0;

    // All of `bytes`, or a failure (a full disk included).
    [[nodiscard]] virtual status write(file_handle file, text_view bytes) = 0;

    // Puts what was written to `file` on stable storage.
    [[nodiscard]] virtual status commit(file_handle file) = 0;

    // Puts the existing file `name` on stable storage, its bytes and its
    // directory entry, whoever wrote it and closed it. Refused: a name that
    // resolves to no file, and on POSIX a symbolic link. DOS has no call for
    // one file that another program closed: there every buffer DOS holds is
    // written out, and nothing is refused.
    [[nodiscard]] virtual status commit_file(text_view name) = 0;

    [[nodiscard]] virtual status close(file_handle file) = 0;

    // Deletes a normal file. Refused: none found, a hidden or system file
    // (found only by a search for them, as DOS finds files), a read-only
    // file, a directory, and a symbolic link or anything else that is not a
    // regular file; and whatever the backend knows would make the copy back
    // fail (POSIX: a directory it cannot open to put the copy's entry on
    // stable storage, attributes too large to keep), so that a run that is
    // refused here has changed nothing. What the file was goes into
    // `deleted`, for the copy to the same name that follows.
    [[nodiscard]] virtual status delete_file(text_view name, deleted_file& deleted) = 0;

    // The size of an existing regular file; anything else is refused.
    [[nodiscard]] virtual status measure_file(text_view name, uint64_t& size) = 0;

    // Fails when the program that would run the copy command is known to be
    // missing; a backend that carries the copy out itself always has it.
    [[nodiscard]] virtual status find_command_interpreter() = 0;

    // Has the copy carried out, waiting for it to end. Fails when it cannot
    // be started, or when the backend sees the copy itself fail. On DOS the
    // command interpreter runs the command and only its start is seen; the
    // POSIX and Windows backends copy the file themselves, so that no shell
    // ever reads the name, create the destination only where nothing is,
    // and give it what `deleted` recorded of the file deleted under its
    // name. POSIX never leaves a copy cut short under the name as if it
    // were whole: it names the copy only once it is (where the file system
    // allows), and else keeps it read-only until then. Nothing here puts
    // the copy on stable storage: commit_file does.
    [[nodiscard]] virtual status run_copy_command(const copy_command& command,
                                                  const deleted_file& deleted) = 0;

    // To the console; a failure to write is not reported.
    virtual void write_console(text_view bytes) = 0;

    // Between these two calls the interrupt key cannot stop the program.
    virtual void hold_interrupts() = 0;
    virtual void release_interrupts() = 0;

protected:
    ~platform() = default;
};

}  // namespace brimzel
