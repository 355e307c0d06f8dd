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
//     "temp.tf_" where only files open for writing lock or the current
//     directory cannot be read, none where nothing locks), a named mutex
//     for each directory on Windows, and on DOS a lock file in each
//     directory held open with sharing denied where DOS shares files
//     between programs (nothing where it runs one at a time);
//   - what deleted_file records: each backend's own, in its include folder.
// A run names two files, `file_name` and "temp.tf_", each always by the
// same bytes: a backend that keeps something for each name (POSIX keeps its
// spelling) holds two, and refuses a third name rather than forget one.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "../lead_bytes.h"
#include "../status.h"
#include "../text.h"
#include "../text_digest.h"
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
    // The run's own "temp.tf_", open since the pass wrote it, until
    // prepare_copy has returned: a backend that copies the file itself
    // copies from here, never from whatever file the name finds by then.
    file_handle source_file;
};

class platform {
public:
    // The raw command tail. Fails only where a backend cannot hold it whole.
    [[nodiscard]] virtual status read_command_tail(text_view& tail) = 0;

    // The lead bytes of the two-byte characters of the code page that the
    // command tail and every name are in. A backend whose every byte is a
    // character of its own keeps this, which gives none.
    virtual void read_lead_bytes(lead_byte_table& lead_bytes) { lead_bytes = {}; }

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
    // to give, the run goes on without one, and open_for_writing then makes
    // "temp.tf_" only where none is. Fails, with nothing changed, only when
    // waiting itself fails.
    [[nodiscard]] virtual status claim_temporary_file(text_view name) = 0;
    virtual void release_temporary_file() = 0;

    // Makes the existing file `name` read-only, or writable again, and
    // leaves the rest of what it is as it was. A read-only "temp.tf_" is
    // refused by open_for_writing and by delete_file, so while it holds the
    // only whole copy of a text no run can empty it. Refused: a name that
    // resolves to no file, and a mark that does not hold once set (a file
    // system that takes the change and keeps none of it).
    [[nodiscard]] virtual status set_read_only(text_view name, bool read_only) = 0;

    // Creates `name`, or opens it and empties it, for writing and for
    // reading back. Refused, with the file left as it was: the file `other`
    // is open on (by any of its names; no_file names none), a read-only file
    // (not every system refuses to write to one), a directory, a symbolic
    // link on POSIX, and anything that is not a file on a disk. On POSIX
    // the file is the run's own: created with access for its owner alone;
    // refused when it is another user's, has a second name (a hard link),
    // or, where no run claim could be had, exists at all. A backend whose
    // file system may lose a new entry (POSIX) puts the entry on stable
    // storage before it returns.
    [[nodiscard]] virtual status open_for_writing(text_view name, file_handle other,
                                                  file_handle& file) = 0;

    // Up to into.size bytes from where the last read ended (the start, on
    // a file just opened); a count of 0 is the physical end.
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

    // Makes, where the backend can, the copy of command.source_file that
    // run_copy_command will put under command.destination's name, before
    // that file is deleted: every byte in it, the destination's attributes
    // given to it (recorded in `deleted`), on stable storage, and no name of
    // its own yet; `copy` is left open on it, and `holds` is the digest of
    // every byte the backend put into it, as it took them from
    // command.source_file, so that the caller checks it against what the
    // pass wrote before anything is lost. POSIX makes it where
    // the destination's directory allows an unnamed file (O_TMPFILE) and
    // the process can name it later. A backend that cannot (DOS, whose
    // command interpreter copies; POSIX where the file system has no
    // unnamed files) leaves `copy` none; it keeps in `deleted` what its
    // copy after the delete needs (POSIX: a descriptor of
    // command.source_file, which the caller closes once this returns).
    // Fails, with the destination as it was, when the copy cannot be made
    // or named: no room, no access, no way to name it.
    [[nodiscard]] virtual status prepare_copy(const copy_command& command, deleted_file& deleted,
                                              file_handle& copy, text_digest& holds) = 0;

    // Deletes a normal file. Refused: none found, a hidden or system file
    // (found only by a search for them, as DOS finds files), a read-only
    // file, a directory, and a symbolic link or anything else that is not a
    // regular file; and whatever the backend knows would make the copy back
    // fail (POSIX: a directory it cannot open to put the copy's entry on
    // stable storage, attributes too large to keep), so that a run that is
    // refused here has changed nothing. What the file was goes into
    // `deleted`, for the copy to the same name that follows.
    [[nodiscard]] virtual status delete_file(text_view name, deleted_file& deleted) = 0;

    // The size of the existing regular file `name`, as its directory entry
    // gives it; anything else is refused.
    [[nodiscard]] virtual status measure_file(text_view name, uint64_t& size) = 0;

    // Fails when the program that would run the copy command is known to be
    // missing; a backend that carries the copy out itself always has it.
    [[nodiscard]] virtual status find_command_interpreter() = 0;

    // Puts the copy under command.destination's name, once the file there
    // has been deleted. With a `copy` that prepare_copy made, that is only
    // giving it the name, where nothing is, and putting the name on stable
    // storage. Without one, the copy is carried out, waiting for it to end:
    // on DOS the command interpreter runs the command and only its start is
    // seen; the POSIX and Windows backends copy the run's own temporary
    // file themselves, so that no shell ever reads the name, create the
    // destination only where nothing is, and give it what `deleted`
    // recorded of the file deleted under its name. POSIX never leaves a
    // copy cut short under the name as if it were whole: it keeps it
    // read-only until it is. Such a copy is not on stable storage yet:
    // commit_file puts it there. Fails when the copy cannot be started or
    // named, or when the backend sees the copy itself fail.
    [[nodiscard]] virtual status run_copy_command(const copy_command& command,
                                                  const deleted_file& deleted,
                                                  file_handle copy) = 0;

    // To the console; a failure to write is not reported.
    virtual void write_console(text_view bytes) = 0;

    // Between these two calls the interrupt key cannot stop the program;
    // on POSIX neither can a hang-up, a termination or a quit signal, and
    // one that comes meanwhile is acted on once they are released.
    virtual void hold_interrupts() = 0;
    virtual void release_interrupts() = 0;

protected:
    ~platform() = default;
};

}  // namespace brimzel
