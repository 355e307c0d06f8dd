#include "dos_io.h"

#include "../asciz.h"
#include "dos_calls.h"
#include "dos_platform.h"
#include "file_attributes.h"
#include "name_resolution.h"

namespace brimzel::dos {
namespace {

inline constexpr uint32_t character_device_bit = 0x80;
inline constexpr uint32_t invalid_function = 0x01;

// A DOS handle travels as one more than its number, so that the facade's
// none, zero, is never a handle DOS gave out (0 is standard input's).
[[nodiscard]] uint32_t handle_of(file_handle file) {
    return static_cast<uint32_t>(file.value - 1);
}
[[nodiscard]] file_handle file_of(uint32_t handle) { return {static_cast<int32_t>(handle + 1)}; }

}  // namespace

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

}  // namespace brimzel::dos
