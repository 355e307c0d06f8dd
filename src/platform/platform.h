// The one interface between the program's logic and an operating system.
// The logic decides what a run does and what each result means; a backend
// carries out each operation with its system's calls and says only whether
// it worked: status::failed, and no reason. Each operation's contract is
// stated here, once, with every refusal that any backend makes; how a
// backend meets it, and where it differs from the others, is said in its
// own header (posix_platform.h, dos_platform.h, windows_platform.h).
//
// Names: a name finds its file as DOS finds it, with letters compared
// without case; where the file system tells case apart, a name that could
// mean more than one entry is refused rather than guessed. A run names two
// files, `file_name` and "temp.tf_", each always by the same bytes: a
// backend that keeps something for each name holds two, and refuses a
// third name rather than forget one.
//
// The interrupt key: where the system ends the process for it, it does so
// anywhere outside hold_interrupts(), and until the replacing stage nothing
// the user owns has changed by then. Where the backend looks for the key
// itself, it turns it into a failure of the operations that say so below.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "../lead_bytes.h"
#include "../status.h"
#include "../text.h"
#include "../text_digest.h"

// deleted_file: what delete_file learns of the file it deletes, for the copy that puts a
// file back under that name: the run driver carries it from the one call to
// the other, and no backend keeps any of it. Each backend defines its own
// record in its include folder, as its copy needs; the shared logic only
// holds it and hands it on.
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
    // The raw command tail the program was started with. Refused, before
    // anything else is done: a tail that cannot be held whole, or not in
    // the characters of the code page the names are in, and a system older
    // than the program needs.
    [[nodiscard]] virtual status read_command_tail(text_view& tail) = 0;

    // The lead bytes of the two-byte characters of the code page that the
    // command tail and every name are in. A backend whose every byte is a
    // character of its own keeps this, which gives none.
    virtual void read_lead_bytes(lead_byte_table& lead_bytes) { lead_bytes = {}; }

    // The length of `name`'s full path, in bytes of the code page: current
    // drive and directory joined with the name, `.` and `..` resolved.
    // Refused: a name that no full path can be had for.
    [[nodiscard]] virtual status measure_full_path(text_view name, size_t& length) = 0;

    // An existing file, for reading only. Refused: a name that finds no
    // entry, or more than one; a directory; a link that the backend does
    // not follow; and anything that is not a file on a disk (a device such
    // as CON or NUL, a pipe, a FIFO), which would block the run or never end.
    [[nodiscard]] virtual status open_for_reading(text_view name, file_handle& file) = 0;

    // Waits until no other run holds the current directory's temporary file
    // or the file `name` (however each run spells it, from whatever current
    // directory), then holds both for this run until
    // release_temporary_file() or the end of the process, however it ends;
    // nothing is left behind either way. Where the file system has no lock
    // to give, or the system runs one program at a time, the run goes on
    // without one, and open_for_writing then takes only what it may. Fails,
    // with nothing held, only when waiting itself fails, the interrupt key
    // included where the backend looks for it.
    [[nodiscard]] virtual status claim_temporary_file(text_view name) = 0;
    virtual void release_temporary_file() = 0;

    // Makes the existing file `name` read-only, or writable again, and
    // leaves the rest of what it is as it was. A read-only "temp.tf_" is
    // refused by open_for_writing and by delete_file, so while it holds the
    // only whole copy of a text no run can empty it. Refused: a name that
    // finds no file (a backend may count only regular files as ones), and a
    // mark that does not hold once set (a file system that takes the change
    // and keeps none of it).
    [[nodiscard]] virtual status set_read_only(text_view name, bool read_only) = 0;

    // Creates `name`, or opens it and empties it, for writing and for
    // reading back, as the run's own: access for its owner alone where the
    // file system keeps access, and its entry on stable storage before this
    // returns where the file system could lose a new one. Refused, with the
    // file left as it was: the file `other` is open on (by any of its names;
    // no_file names none); a name that finds more than one entry; a file
    // that DOS would not find as a normal one: read-only (not every system
    // refuses to write to one), hidden or system; a directory, a link, and
    // anything that is not a file on a disk; and where the file system has
    // owners and links, another user's file or one with a second name (a
    // hard link); and a file that exists at all, where no run claim could
    // be had and nothing else keeps other runs from it.
    [[nodiscard]] virtual status open_for_writing(text_view name, file_handle other,
                                                  file_handle& file) = 0;

    // Up to into.size bytes from where the last read ended (the start, on
    // a file just opened); a count of 0 is the physical end. Refused: a read
    // the system fails, and the interrupt key, where the backend looks for
    // it: the pass then fails at its next block.
    [[nodiscard]] virtual status read(file_handle file, byte_span into, size_t& count) = 0;

    // Takes all of `bytes` for `file`, or fails (a full disk included). A
    // backend may hold what it takes and write it later, behind the caller
    // or from a buffer of its own, so a failure to write those bytes may
    // show only at a later write, commit or close of the same file: bytes
    // are known to be in the file once commit or close has succeeded, and
    // a failure at either means some may be missing.
    [[nodiscard]] virtual status write(file_handle file, text_view bytes) = 0;

    // Writes what the backend still holds for `file`, then puts the file
    // on stable storage. Fails when any byte taken for it could not be
    // written, or the system cannot commit it.
    [[nodiscard]] virtual status commit(file_handle file) = 0;

    // Puts the existing file `name` on stable storage, its bytes and its
    // directory entry, whoever wrote it and closed it. Refused: a name that
    // finds no file, and a link where the backend does not follow links. A
    // system with no call for one file that another program closed writes
    // out every buffer it holds instead, and refuses nothing.
    [[nodiscard]] virtual status commit_file(text_view name) = 0;

    // Closes `file`; the handle is gone even when this fails. Fails when a
    // byte taken for the file could not be written, or the close itself.
    [[nodiscard]] virtual status close(file_handle file) = 0;

    // Makes, where the backend can, the copy of command.source_file that
    // run_copy_command will put under command.destination's name, before
    // that file is deleted: every byte in it, the destination's attributes
    // given to it (recorded in `deleted`), on stable storage, and no name of
    // its own yet; `copy` is left open on it, and `holds` is the digest of
    // every byte the backend put into it, as it took them from
    // command.source_file, so that the caller checks it against what the
    // pass wrote before anything is lost. A backend that cannot (one whose
    // command interpreter copies, or a file system without unnamed files)
    // leaves `copy` none, and keeps in `deleted` what its copy after the
    // delete needs. Fails, with the destination as it was, when the copy
    // cannot be made or named: no room, no access, no way to name it.
    [[nodiscard]] virtual status prepare_copy(const copy_command& command, deleted_file& deleted,
                                              file_handle& copy, text_digest& holds) = 0;

    // Deletes a normal file. Refused: none found, a hidden or system file
    // (found only by a search for them, as DOS finds files), a read-only
    // file, a directory, a name that finds more than one entry, and a link
    // or anything else that is not a regular file; a file that another
    // program holds open, where the system would delete it only once that
    // program lets go; and whatever the backend knows would make the copy
    // back fail, so that a run that is refused here has changed nothing.
    // What the file was goes into `deleted`, for the copy to the same name
    // that follows.
    [[nodiscard]] virtual status delete_file(text_view name, deleted_file& deleted) = 0;

    // The size of the existing regular file `name`, as its directory entry
    // gives it; anything else is refused (a directory, a link, and where
    // the backend finds files as DOS does, a hidden or system one).
    [[nodiscard]] virtual status measure_file(text_view name, uint64_t& size) = 0;

    // The last check before the named file is deleted, so that a run that
    // fails here has changed nothing. Fails when the program that would run
    // the copy command is known to be missing, or clearly lacks the memory
    // to run, and for the interrupt key, where the backend looks for it. A
    // backend that carries the copy out itself always has it.
    [[nodiscard]] virtual status find_command_interpreter() = 0;

    // Puts the copy under command.destination's name, once the file there
    // has been deleted. With a `copy` that prepare_copy made, that is only
    // giving it the name, where nothing is, and putting the name on stable
    // storage. Without one, the copy is carried out, waiting for it to end:
    // by the system's command interpreter, which runs the command and whose
    // result is not seen, only its start; or by the backend itself, which
    // copies the run's own temporary file (never whatever file its name
    // finds by then) so that no shell ever reads a name, creates the
    // destination only where nothing is, gives it what `deleted` recorded
    // of the file deleted under its name, and never leaves a copy cut short
    // under the name as if it were whole: the copy is read-only at least
    // until every byte is in it. Such a copy is not on stable storage yet: commit_file
    // puts it there. Fails when the copy cannot be started or named, or
    // when the backend sees the copy itself fail.
    [[nodiscard]] virtual status run_copy_command(const copy_command& command,
                                                  const deleted_file& deleted,
                                                  file_handle copy) = 0;

    // To the console; a failure to write is not reported.
    virtual void write_console(text_view bytes) = 0;

    // Between these two calls the interrupt key cannot stop the program,
    // nor can any other request to end it that the system lets a program
    // put off; one that comes meanwhile is acted on, or dropped, once they
    // are released, as the backend's header says.
    virtual void hold_interrupts() = 0;
    virtual void release_interrupts() = 0;

protected:
    ~platform() = default;
};

}  // namespace brimzel
