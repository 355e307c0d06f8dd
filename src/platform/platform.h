// The one interface between the program's logic and an operating system.
// Each backend translates these operations and decides nothing; what the
// program makes of a result is decided above this line. Every operation that
// can fail returns status::failed and nothing else: no reason travels.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "../status.h"
#include "../text.h"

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
// the other, and no backend keeps any of it. DOS fills none of it, since its
// command interpreter makes the copy as it always does.
struct deleted_file {
    // Room for the longest last part of a name that any backend's directory
    // entry holds (Windows's 259 UTF-16 units, two bytes each), and a
    // terminator.
    static constexpr size_t spelling_capacity = 520;

    bool recorded = false;  // filled by a delete
    // The entry's own spelling of the last part of the name, which may
    // differ from the name asked for in letter case, or be the long form of
    // a short name. Windows fills it, in UTF-16; POSIX keeps one spelling for
    // each name for the whole run, so its copy is made under that spelling
    // anyway.
    uint8_t spelling[spelling_capacity] = {};
    size_t spelling_size = 0;
    // Windows: the file's attributes, which its copy takes.
    uint32_t attributes = 0;
    // POSIX: the permission bits (with set-user-ID, set-group-ID and
    // sticky), the owner and the group.
    uint32_t permissions = 0;
    uint32_t owner = 0;
    uint32_t group = 0;
};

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
    // The raw command tail. Fails only where a backend cannot hold it whole,
    // on Windows also where the ANSI code page cannot hold one of its
    // characters.
    [[nodiscard]] virtual status read_command_tail(text_view& tail) = 0;

    // The length of `name`'s full path: current drive and directory joined
    // with the name, `.` and `..` resolved.
    [[nodiscard]] virtual status measure_full_path(text_view name, size_t& length) = 0;

    // An existing file, for reading only. Refused: a name that resolves to no
    // entry or, where letters are compared without case, to more than one;
    // a directory; a link or junction on Windows; and anything that is not a
    // file on a disk (a device such as CON or NUL, a pipe, a FIFO), which
    // would block the run or never end.
    [[nodiscard]] virtual status open_for_reading(text_view name, file_handle& file) = 0;

    // Waits until no other run holds the current directory's temporary file,
    // then holds it for this run until release_temporary_file() or the end of
    // the process, however it ends; nothing is left behind either way. Fails,
    // with nothing changed, only when the claim cannot be made at all.
    [[nodiscard]] virtual status claim_temporary_file() = 0;
    virtual void release_temporary_file() = 0;

    // Creates `name`, or opens it and empties it. Refused, with the file left
    // as it was: the file `other` is open on (by any of its names; no_file
    // names none), a read-only file (not every system refuses to write to
    // one), a hidden or system one on Windows, a directory, a symbolic link
    // (and on Windows a junction), and anything that is not a file on a
    // disk. A backend whose file system may lose a new entry (POSIX) puts the
    // entry on stable storage before it returns.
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
    // file, a directory, a symbolic link or anything else that is not a
    // regular file, and on Windows a file that another program holds open,
    // which Windows would delete only once that program let go of it. What
    // the file was goes into `deleted`, for the copy to the same name that
    // follows.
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
    // name. Nothing here puts the copy on stable storage: commit_file does.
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
