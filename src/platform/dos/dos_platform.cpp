#include "dos_platform.h"

#include "../asciz.h"
#include "dos_calls.h"
#include "environment_block.h"
#include "full_path.h"

namespace brimzel::dos {
namespace {

inline constexpr uint32_t console_handle = 1;
inline constexpr uint8_t read_only_attribute = 0x01;
inline constexpr uint8_t normal_files = 0x00;
inline constexpr uint8_t hidden_and_system_files = 0x06;
// A read-only, hidden or system "temp.tf_" is never written over: DOS
// would not find it to delete it, and the user keeps what it holds.
inline constexpr uint8_t kept_file_attributes = read_only_attribute | hidden_and_system_files;
inline constexpr uint32_t character_device_bit = 0x80;
inline constexpr uint32_t invalid_function = 0x01;
inline constexpr uint32_t read_access = 0x00;
inline constexpr uint32_t write_access = 0x01;

// Offsets in the program segment prefix and in a find's transfer area.
inline constexpr size_t tail_length_offset = 0x80;
inline constexpr size_t tail_offset = 0x81;
inline constexpr size_t environment_segment_offset = 0x2C;
inline constexpr size_t first_file_control_block = 0x5C;
inline constexpr size_t second_file_control_block = 0x6C;
inline constexpr size_t found_attribute_offset = 0x15;
inline constexpr size_t found_size_offset = 0x1A;

// A DOS handle travels as one more than its number, so that the facade's
// none, zero, is never a handle DOS gave out (0 is standard input's).
[[nodiscard]] uint32_t handle_of(file_handle file) {
    return static_cast<uint32_t>(file.value - 1);
}
[[nodiscard]] file_handle file_of(uint32_t handle) { return {static_cast<int32_t>(handle + 1)}; }

// INT 21h 3Dh on `asciz`, with `mode` in AL. Not inlined: one copy is
// smaller than one at every place a file is opened.
[[nodiscard, gnu::noinline]] status open_asciz(const char* asciz, uint32_t mode,
                                               uint32_t& handle) {
    registers r;
    r.ax = 0x3D00 | mode;
    r.dx = offset_of(asciz);
    if (call_dos(r)) return status::failed;
    handle = r.ax & 0xFFFF;
    return status::ok;
}

// INT 21h 3Eh. False when DOS refused. Not inlined, as open_asciz.
[[gnu::noinline]] bool close_handle(uint32_t handle) {
    registers r;
    r.ax = 0x3E00;
    r.bx = handle;
    return !call_dos(r);
}

// The two file buffers past the program's block, in paragraphs of 16 bytes.
inline constexpr uint32_t far_block_paragraphs = 2 * far_buffer::size / 16;
inline constexpr uint32_t own_block_paragraphs = 0x1000;

// The layer's one copy of the shared conversion, which every name passes
// through: inlined at each call, it cost the program more than the calls.
[[nodiscard, gnu::noinline]] status to_asciz(text_view name, char (&out)[path_capacity]) {
    return brimzel::to_asciz(name, out, path_capacity);
}

[[nodiscard]] bool same_asciz(const char* a, const char* b) {
    size_t i = 0;
    while (a[i] != '\0' && a[i] == b[i]) ++i;
    return a[i] == b[i];
}

// Without function 60h: the drive named, else the current one (19h), and
// that drive's current directory (47h), joined with the name as 60h would.
[[nodiscard, gnu::noinline]] status build_full_path(text_view name, char (&full)[path_capacity]) {
    drive_split split = split_drive(name);
    if (split.drive == 0) {
        registers current;
        current.ax = 0x1900;
        (void)call_dos(current);
        split.drive = static_cast<uint8_t>('A' + (current.ax & 0xFF));
    }
    char directory[64] = {};
    if (!starts_at_root(split.rest)) {
        index_registers r;
        r.ax = 0x4700;
        r.dx = static_cast<uint32_t>(split.drive - 'A' + 1);
        r.si = offset_of(directory);
        if (call_dos(r)) return status::failed;
    }
    return join_full_path(split.drive, view_of_asciz(directory), split.rest, full, path_capacity);
}

// INT 21h 60h: the full path DOS itself resolves, then put in the one form
// the program's own builder gives: not every kernel drops a component's
// trailing dot, a doubled backslash, `.` or `..`, and two spellings of one
// file must compare equal.
[[nodiscard]] status ask_full_path(text_view name, char (&full)[path_capacity]) {
    char asciz[path_capacity];
    BRIMZEL_TRY(to_asciz(name, asciz));
    char resolved[path_capacity];
    index_registers r;
    r.ax = 0x6000;
    r.si = offset_of(asciz);
    r.di = offset_of(resolved);
    if (call_dos(r)) return status::failed;
    // It names a drive and starts at the root, so no DOS call is made.
    return build_full_path(view_of_asciz(resolved), full);
}

// Function 60h came with DOS 3.0, as did the answer "fail" to a critical
// error. A DOS without it leaves the carry clear and the buffer untouched.
[[nodiscard]] bool dos_has_full_path_call() {
    static constexpr char here[] = ".";
    char full[path_capacity] = {};
    index_registers r;
    r.ax = 0x6000;
    r.si = offset_of(here);
    r.di = offset_of(full);
    return call_dos(r) || full[0] != '\0';
}

// INT 21h 30h: DOS 1 leaves AL 0. Handles, which the program uses
// throughout, came with DOS 2.0, and the program asks for 2.10.
[[nodiscard]] bool dos_version_is_supported() {
    registers r;
    r.ax = 0x3000;
    (void)call_dos(r);
    uint32_t major = r.ax & 0xFF;
    uint32_t minor = (r.ax >> 8) & 0xFF;
    return major > 2 || (major == 2 && minor >= 10);
}

// INT 21h 45h, 46h and 3Eh: standard output and standard error are pointed
// at NUL while the command interpreter runs, so that nothing it writes
// (some write a line end even for a copy sent to NUL) reaches the user.
struct quiet_standard_handles {
    uint32_t nul = no_handle;
    uint32_t saved[2] = {no_handle, no_handle};

    static constexpr uint32_t no_handle = 0xFFFF;

    [[nodiscard]] bool silence() {
        static constexpr char nul_name[] = "NUL";
        if (open_asciz(nul_name, write_access, nul) != status::ok) return false;
        for (uint32_t handle = 1; handle <= 2; ++handle) {
            registers copy;
            copy.ax = 0x4500;
            copy.bx = handle;
            if (call_dos(copy)) return false;
            saved[handle - 1] = copy.ax & 0xFFFF;
            if (!point(nul, handle)) return false;
        }
        return true;
    }

    // The user's handles back, whatever silence() got to.
    void restore() {
        for (uint32_t handle = 1; handle <= 2; ++handle) {
            if (saved[handle - 1] == no_handle) continue;
            (void)point(saved[handle - 1], handle);
            (void)close_handle(saved[handle - 1]);
            saved[handle - 1] = no_handle;
        }
        if (nul != no_handle) (void)close_handle(nul);
        nul = no_handle;
    }

private:
    [[nodiscard]] static bool point(uint32_t from, uint32_t to) {
        registers r;
        r.ax = 0x4600;
        r.bx = from;
        r.cx = to;
        return !call_dos(r);
    }
};

// INT 21h 4Ah on the program's own block.
[[nodiscard]] bool resize_program_block(uint32_t paragraphs, uint32_t& available) {
    registers r;
    r.ax = 0x4A00;
    r.bx = paragraphs;
    bool failed = call_dos(r);
    available = r.bx;
    return !failed;
}

}  // namespace

status dos_platform::resolve_full_path(text_view name, char (&full)[path_capacity]) const {
    return has_full_path_call_ ? ask_full_path(name, full) : build_full_path(name, full);
}

void dos_platform::start(uint8_t user_break_setting) {
    user_break_setting_ = user_break_setting;
    version_supported_ = dos_version_is_supported();
    if (version_supported_) has_full_path_call_ = dos_has_full_path_call();
    brimzel_dos_takes_fail = has_full_path_call_ ? 1 : 0;
    // The prefix sits at offset 0, where a C++ pointer may not point.
    uint8_t psp[0x100];
    brimzel_copy_far(program_segment(), 0, psp, sizeof psp);
    const auto environment_segment = static_cast<uint16_t>(
        psp[environment_segment_offset] | psp[environment_segment_offset + 1] << 8);
    choose_command_interpreter(environment_segment);
    // The block's size, in the memory control block just before it.
    brimzel_copy_far(environment_segment - 1u, 3, &environment_paragraphs_,
                     sizeof environment_paragraphs_);
    size_t length = psp[tail_length_offset];
    if (length > sizeof tail_) length = sizeof tail_;
    tail_size_ = 0;
    while (tail_size_ < length && psp[tail_offset + tail_size_] != carriage_return) {
        tail_[tail_size_] = psp[tail_offset + tail_size_];
        ++tail_size_;
    }
    if (version_supported_) take_far_memory();
}

// A .COM program is given all free memory: its block shrinks to its own
// 64 KiB first, so that INT 21h 48h has memory to give.
void dos_platform::take_far_memory() {
    uint32_t available = 0;
    if (!resize_program_block(own_block_paragraphs, available)) return;
    registers r;
    r.ax = 0x4800;
    r.bx = far_block_paragraphs;
    if (!call_dos(r)) far_segment_ = static_cast<uint16_t>(r.ax);
}

// Both files are closed by then; the memory goes back before the command
// interpreter runs, so that it has it. A run that ends before that leaves
// it to DOS, which frees a program's memory when it ends.
void dos_platform::release_far_memory() {
    if (far_segment_ == 0) return;
    reader_.detach();
    writer_.detach();
    (void)brimzel_dos_free(far_segment_);
    far_segment_ = 0;
}

// On a DOS older than the program needs, the run fails before it touches
// any file.
status dos_platform::read_command_tail(text_view& tail) {
    if (!version_supported_) return status::failed;
    tail = {tail_, tail_size_};
    return status::ok;
}

status dos_platform::measure_full_path(text_view name, size_t& length) {
    char full[path_capacity];
    BRIMZEL_TRY(resolve_full_path(name, full));
    length = asciz_size(full);
    return status::ok;
}

// A character device (CON, NUL, AUX...) opens like a file but is refused:
// CON would wait for the keyboard and none of them ends like a file.
status dos_platform::open_for_reading(text_view name, file_handle& file) {
    char asciz[path_capacity];
    BRIMZEL_TRY(to_asciz(name, asciz));
    BRIMZEL_TRY(resolve_full_path(name, reading_path_.bytes));
    uint32_t handle = 0;
    BRIMZEL_TRY(open_asciz(asciz, read_access, handle));
    registers device;
    device.ax = 0x4400;
    device.bx = handle;
    if (call_dos(device) || (device.dx & character_device_bit) != 0) {
        (void)close_handle(handle);
        return status::failed;
    }
    file = file_of(handle);
    reading_file_ = file;
    if (far_segment_ != 0) reader_.attach(far_segment_, handle);
    return status::ok;
}

// The lock file of the directory that holds `name`, by its full path; none
// when the path cannot be had.
status dos_platform::lock_directory_of(text_view name, size_t index) {
    static constexpr text_constant lock_name{"TEMP.TF$"};
    char* full = locks_[index].name.bytes;
    BRIMZEL_TRY(resolve_full_path(name, locks_[index].name.bytes));
    size_t directory_end = asciz_size(full);
    while (directory_end > 0 && full[directory_end - 1] != '\\') --directory_end;
    if (directory_end == 0 || directory_end + lock_name.size >= path_capacity)
        return status::failed;
    copy_bytes(reinterpret_cast<uint8_t*>(full + directory_end), lock_name);
    full[directory_end + lock_name.size] = '\0';
    return status::ok;
}

// Waits while another program holds the lock file; the interrupt key ends
// the wait, and the run, with nothing changed. Where there is no lock to be
// had the run goes on without it.
status dos_platform::wait_for_lock(size_t index) {
    lock_file& lock = locks_[index];
    while (true) {
        lock_attempt attempt = try_lock_file(lock.name.bytes, has_full_path_call_, lock.handle);
        if (attempt != lock_attempt::busy) {
            if (attempt != lock_attempt::held) lock.handle = no_lock;
            return status::ok;
        }
        if (interrupted()) return status::failed;
        pause_between_attempts();
    }
}

// Where DOS shares files between programs running at once, the run holds
// the lock file of its current directory, for "temp.tf_", and of the named
// file's directory, taken in the order of their full paths; where it does
// not, one program runs at a time and nothing is held.
status dos_platform::claim_temporary_file(text_view name) {
    if (!dos_shares_files(has_full_path_call_)) return status::ok;
    BRIMZEL_TRY(lock_directory_of(literal("TEMP.TF_"), 0));
    char* current = locks_[0].name.bytes;
    char* named = locks_[1].name.bytes;
    if (lock_directory_of(name, 1) != status::ok || same_asciz(current, named)) named[0] = '\0';
    size_t i = 0;
    while (current[i] != '\0' && current[i] == named[i]) ++i;
    const bool named_first =
        named[0] != '\0' && static_cast<uint8_t>(named[i]) < static_cast<uint8_t>(current[i]);
    for (size_t k = 0; k < 2; ++k) {
        const size_t index = named_first ? 1 - k : k;
        if (locks_[index].name.bytes[0] == '\0') continue;
        if (wait_for_lock(index) != status::ok) {
            release_temporary_file();
            return status::failed;
        }
    }
    return status::ok;
}

void dos_platform::release_temporary_file() {
    for (lock_file& lock : locks_) {
        if (lock.handle == no_lock) continue;
        unlock_file(lock.handle, lock.name.bytes);
        lock.handle = no_lock;
    }
}

// INT 21h 4300h reads the attributes and 4301h sets them, with only the
// read-only bit changed: the archive bit and the rest stay as they were.
// A file the size check has just found without the bit is left alone:
// every lookup by name is a search of the directory, and on a large one the
// lookups are most of a run's time outside the pass.
status dos_platform::set_read_only(text_view name, bool read_only) {
    // The same view of the name, not only the same bytes: then nothing can
    // have been written over them since.
    if (name.data == checked_writable_.data && name.size == checked_writable_.size) {
        checked_writable_ = {};
        if (!read_only) return status::ok;
    }
    char asciz[path_capacity];
    BRIMZEL_TRY(to_asciz(name, asciz));
    registers r;
    r.ax = 0x4300;
    r.dx = offset_of(asciz);
    if (call_dos(r)) return status::failed;
    uint32_t others = r.cx & 0xFFu & ~uint32_t{read_only_attribute};
    r.ax = 0x4301;
    r.cx = others | (read_only ? read_only_attribute : 0u);
    r.dx = offset_of(asciz);
    return ok_if(!call_dos(r));
}

// INT 21h 3Ch empties an existing file at once, so the checks come first:
// not the file open for reading, and not read-only.
status dos_platform::open_for_writing(text_view name, file_handle other, file_handle& file) {
    char asciz[path_capacity];
    BRIMZEL_TRY(to_asciz(name, asciz));
    if (!other.is_none() && other == reading_file_) {
        char full[path_capacity];
        BRIMZEL_TRY(resolve_full_path(name, full));
        if (same_asciz(full, reading_path_.bytes)) return status::failed;
    }
    registers attributes;
    attributes.ax = 0x4300;
    attributes.dx = offset_of(asciz);
    if (!call_dos(attributes) && (attributes.cx & kept_file_attributes) != 0)
        return status::failed;
    registers r;
    r.ax = 0x3C00;
    r.cx = 0;
    r.dx = offset_of(asciz);
    if (call_dos(r)) return status::failed;
    const uint32_t handle = r.ax & 0xFFFF;
    file = file_of(handle);
    if (far_segment_ != 0) writer_.attach(far_segment_ + far_buffer::size / 16, handle);
    return status::ok;
}

// With break checking off, DOS looks for a Ctrl-C waiting at the keyboard
// only in its console calls, and some kernels, asked by INT 21h 0Bh, echo
// "^C" and a line end to standard output, into the user's redirected file.
// So the BIOS's keyboard buffer is looked at instead (INT 16h 01h, the first
// key waiting, if any), and a Ctrl-C there is taken out of it (00h), so that
// no later console call finds it. A Ctrl-Break reaches the program's INT 1Bh
// handler straight from the BIOS, which leaves a key of 0 as its mark: that
// is taken too, or a Ctrl-C behind it would never be seen.
bool dos_platform::interrupted() {
    if (interrupts_held_) return false;
    uint32_t key = 0;
    uint8_t waiting = 0;
    asm volatile("movb $0x01, %%ah\n\tint $0x16\n\tsetnz %1"
                 : "=a"(key), "=q"(waiting)
                 :
                 : "memory", "cc");
    static constexpr uint32_t control_c = 0x03;
    static constexpr uint32_t break_mark = 0x0000;
    if (waiting != 0 && ((key & 0xFF) == control_c || (key & 0xFFFF) == break_mark)) {
        asm volatile("xorb %%ah, %%ah\n\tint $0x16" : : : "eax", "memory", "cc");
        brimzel_interrupt_key_pressed = 1;
    }
    return brimzel_interrupt_key_pressed != 0;
}

// The interrupt key fails the pass at the next block, like any failure.
status dos_platform::read(file_handle file, byte_span into, size_t& count) {
    if (interrupted()) return status::failed;
    return ok_if(reader_.read(handle_of(file), into, count));
}

// Fewer bytes written than asked is how DOS says the disk is full.
status dos_platform::write(file_handle file, text_view bytes) {
    return ok_if(writer_.write(handle_of(file), bytes));
}

// Before DOS 3.3 there is no commit function, and no cache that would need
// it: DOS 3.0 to 3.2 refuse it as an invalid function, and a DOS 2 kernel
// would return with the carry as it found it, so there it is not asked.
status dos_platform::commit(file_handle file) {
    const uint32_t handle = handle_of(file);
    if (!writer_.flush(handle)) return status::failed;
    if (!has_full_path_call_) return status::ok;
    registers r;
    r.ax = 0x6800;
    r.bx = handle;
    if (!call_dos(r)) return status::ok;
    return ok_if((r.ax & 0xFFFF) == invalid_function);
}

// The command interpreter wrote the copy and closed it, so no handle of this
// program's holds any of it, and a commit by handle (68h) would write none of
// its sectors: the disk reset writes out every buffer DOS holds, on every
// version of DOS, and disk caches take it as the call to write out theirs.
status dos_platform::commit_file(text_view) {
    reset_disks();
    return status::ok;
}

// The file is closed even when its last bytes could not be written.
status dos_platform::close(file_handle file) {
    const uint32_t handle = handle_of(file);
    bool unwritten = !writer_.flush(handle);
    writer_.release(handle);
    reader_.release(handle);
    if (file == reading_file_) reading_file_ = no_file;
    return ok_if(close_handle(handle) && !unwritten);
}

uint8_t dos_platform::found_file::attributes() const { return bytes[found_attribute_offset]; }

// Little-endian, as the processor reads it.
uint32_t dos_platform::found_file::size() const {
    uint32_t size = 0;
    __builtin_memcpy(&size, bytes + found_size_offset, sizeof size);
    return size;
}

// INT 21h 4Eh with these attributes finds the file into `found`, made the
// transfer area for this call alone: nothing reads it after the caller.
status dos_platform::find_file(text_view name, uint8_t attributes, found_file& found) {
    char asciz[path_capacity];
    BRIMZEL_TRY(to_asciz(name, asciz));
    // INT 21h 1Ah, which returns nothing.
    asm volatile("movb $0x1A, %%ah\n\tint $0x21"
                 :
                 : "d"(offset_of(found.bytes))
                 : "eax", "memory", "cc");
    registers r;
    r.ax = 0x4E00;
    r.cx = attributes;
    r.dx = offset_of(asciz);
    return ok_if(!call_dos(r));
}

status dos_platform::measure_file(text_view name, uint64_t& size) {
    found_file found;
    checked_writable_ = {};
    BRIMZEL_TRY(find_file(name, normal_files, found));
    size = found.size();
    if ((found.attributes() & read_only_attribute) == 0) checked_writable_ = name;
    return status::ok;
}

// Hidden and system files are not found; a read-only one is refused here,
// since not every DOS refuses to delete it.
status dos_platform::delete_file(text_view name, deleted_file&) {
    found_file found;
    BRIMZEL_TRY(find_file(name, normal_files, found));
    if ((found.attributes() & read_only_attribute) != 0) return status::failed;
    char asciz[path_capacity];
    BRIMZEL_TRY(to_asciz(name, asciz));
    registers r;
    r.ax = 0x4100;
    r.dx = offset_of(asciz);
    return ok_if(!call_dos(r));
}

// The program named by the first "COMSPEC=" entry, else \COMMAND.COM; the
// environment is read once, at the start, an entry at a time through a
// window that holds "COMSPEC=" and the longest path, so that the memory of
// a whole copy goes to the file buffers.
void dos_platform::choose_command_interpreter(uint16_t environment_segment) {
    static constexpr text_constant prefix{"COMSPEC="};
    static constexpr size_t environment_limit = 0x8000;
    uint8_t window[prefix.size + path_capacity];
    size_t offset = 0;
    bool found = false;
    while (!found && offset < environment_limit) {
        brimzel_copy_far(environment_segment, offset, window, sizeof window);
        if (window[0] == 0) break;
        text_view seen{window, sizeof window};
        size_t end = find_byte(seen, 0);
        text_view value;
        if (end < seen.size) {
            found = find_environment_entry(seen.substr(0, end + 1), prefix, value) &&
                    to_asciz(value, interpreter_.bytes) == status::ok;
            if (!found && equal(seen.substr(0, prefix.size), prefix)) break;
            offset += end + 1;
            continue;
        }
        // Longer than the window: too long to name the interpreter.
        if (equal(seen.substr(0, prefix.size), prefix)) break;
        while (end == seen.size && offset < environment_limit) {
            offset += sizeof window;
            brimzel_copy_far(environment_segment, offset, window, sizeof window);
            end = find_byte(seen, 0);
        }
        offset += end + 1;
    }
    if (!found) (void)to_asciz(literal("\\COMMAND.COM"), interpreter_.bytes);
}

// The last call before the named file is deleted: the interrupt key, and
// memory that is clearly too small to load the interpreter, fail the run
// while nothing is changed.
status dos_platform::find_command_interpreter() {
    if (interrupted()) return status::failed;
    found_file found;
    BRIMZEL_TRY(
        find_file(view_of_asciz(interpreter_.bytes), normal_files | kept_file_attributes, found));
    return ok_if(interpreter_fits(found));
}

// Both files are closed by now, so the memory the copy will have is freed
// here already: the far block, and the program's own down to its 64 KiB.
// The interpreter needs its file's bytes, a prefix and a copy of the
// environment to be loaded, and then memory to work in, which only it
// knows: short of it, it fails once the named file is deleted, or asks
// where its messages are and waits (FreeCOM, which wants about 44 KiB past
// its file; SvarCOM about 27 KiB). 48 KiB covers every interpreter the
// program is tested with, so that a run with less is refused while nothing
// is changed, and is less than the program's far buffers take, so that a
// small interpreter still runs where those could not be had.
bool dos_platform::interpreter_fits(const found_file& found) {
    release_far_memory();
    uint32_t available = 0;
    if (!resize_program_block(own_block_paragraphs, available)) return false;
    registers largest;
    largest.ax = 0x4800;
    largest.bx = 0xFFFF;
    (void)call_dos(largest);
    static constexpr uint32_t prefix_paragraphs = 0x10;
    static constexpr uint32_t working_paragraphs = 0xC00;
    return (largest.bx & 0xFFFF) >= found.size() / 16 + 1 + prefix_paragraphs +
                                        environment_paragraphs_ + working_paragraphs;
}

// COMMAND.COM /C runs the command; its own result is never reported, so the
// caller checks the copy. The program gives back all memory but its own
// 64 KiB while the child runs, and the user's break setting holds meanwhile.
// The child's tail: its length, "/C ", the command and a CR.
status dos_platform::build_child_tail(const copy_command& command, child_tail& tail) const {
    static constexpr text_constant switch_text{"/C "};
    static_assert(1 + switch_text.size + limits::max_copy_command_size + 1 <= sizeof tail);
    if (command.command_line.size > limits::max_copy_command_size) return status::failed;
    size_t length = switch_text.size + command.command_line.size;
    // The 1984 DOS 2 COMMAND.COM run as a child copies nothing when the
    // command ends in a redirection to NUL; its output goes to NUL already.
    if (!has_full_path_call_) length -= command.redirection.size;
    tail[0] = static_cast<uint8_t>(length);
    copy_bytes(tail + 1, switch_text);
    copy_bytes(tail + 1 + switch_text.size,
               command.command_line.substr(0, length - switch_text.size));
    tail[1 + length] = carriage_return;
    // DOS takes either slash between components, but COMMAND.COM reads
    // "/" as the start of a switch: the destination gets backslashes.
    uint8_t* destination =
        tail + 1 + switch_text.size + (command.destination.data - command.command_line.data);
    for (size_t i = 0; i < command.destination.size; ++i) {
        if (destination[i] == '/') destination[i] = '\\';
    }
    // The 1984 COMMAND.COM cuts a destination of more than about 80 bytes
    // short, and MS-DOS 4.00's COPY refuses one longer than a path, while a
    // name of redundant parts (".\.\DATA.TXT") may be that long: it gets
    // the file's full path when that is shorter, and no full path is. The path
    // is the one the user's drives show, not DOS's own: through JOIN, DOS
    // names the joined drive, which no program may reach while it is joined.
    char full[path_capacity];
    BRIMZEL_TRY(build_full_path(command.destination, full));
    text_view full_path = view_of_asciz(full);
    if (full_path.size < command.destination.size) {
        copy_bytes(destination, full_path);
        // What followed the destination in the tail, from the command itself.
        if (has_full_path_call_) copy_bytes(destination + full_path.size, command.redirection);
        length -= command.destination.size - full_path.size;
        tail[0] = static_cast<uint8_t>(length);
        tail[1 + length] = carriage_return;
    }
    return status::ok;
}

// The command interpreter makes the copy, once the file is deleted.
status dos_platform::prepare_copy(const copy_command&, deleted_file&, file_handle& copy,
                                  text_digest&) {
    copy = no_file;
    return status::ok;
}

status dos_platform::run_copy_command(const copy_command& command, const deleted_file&,
                                      file_handle) {
    child_tail tail;
    BRIMZEL_TRY(build_child_tail(command, tail));
    uint16_t segment = program_segment();
    // One field a line, so that no offset is read with the segment of the
    // field before it.
    // clang-format off
    exec_parameters parameters{0,
                               static_cast<uint16_t>(offset_of(tail)),
                               segment,
                               static_cast<uint16_t>(first_file_control_block),
                               segment,
                               static_cast<uint16_t>(second_file_control_block),
                               segment};
    // clang-format on
    release_far_memory();
    uint32_t available = 0;
    if (!resize_program_block(own_block_paragraphs, available)) return status::failed;
    quiet_standard_handles quiet;
    uint32_t error = 1;
    if (quiet.silence()) {
        (void)exchange_break_setting(user_break_setting_);
        if (brimzel_dos_takes_fail != 0) brimzel_guard_critical_errors();
        error = brimzel_dos_exec(interpreter_.bytes, &parameters);
        if (brimzel_dos_takes_fail != 0) brimzel_end_critical_error_guard();
        (void)exchange_break_setting(0);
    }
    quiet.restore();
    if (!resize_program_block(0xFFFF, available)) (void)resize_program_block(available, available);
    return ok_if(error == 0);
}

void dos_platform::write_console(text_view bytes) {
    registers r;
    r.ax = 0x4000;
    r.bx = console_handle;
    r.cx = static_cast<uint32_t>(bytes.size);
    r.dx = offset_of(bytes.data);
    (void)call_dos(r);
}

// A Ctrl-Break the program's INT 1Bh handler took may still be pending in
// the kernel or its console driver (FreeDOS notes it apart from the
// keyboard buffer), and would reach the user's shell after the exit as an
// interrupt of its own. INT 21h 0Bh has DOS act on it while the program's
// INT 23h handler is in place, which only notes it, with standard output
// on NUL, where DOS's "^C" goes.
void dos_platform::settle_interrupt_key() {
    quiet_standard_handles quiet;
    if (quiet.silence()) asm volatile("movb $0x0B, %%ah\n\tint $0x21" : : : "eax", "memory", "cc");
    quiet.restore();
}

// The key is still noted by the program's handler, so that it never reaches
// DOS, but nothing fails for it until the hold ends; a Ctrl-C still waiting
// at the keyboard then is taken too, so that it ends nothing after the run.
void dos_platform::hold_interrupts() { interrupts_held_ = true; }
void dos_platform::release_interrupts() {
    interrupts_held_ = false;
    (void)interrupted();
}

}  // namespace brimzel::dos
