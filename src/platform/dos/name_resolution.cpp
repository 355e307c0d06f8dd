#include "name_resolution.h"

#include "../asciz.h"
#include "dos_calls.h"
#include "full_path.h"

namespace brimzel::dos {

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

namespace {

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

}  // namespace

status dos_platform::resolve_full_path(text_view name, char (&full)[path_capacity]) const {
    return has_full_path_call_ ? ask_full_path(name, full) : build_full_path(name, full);
}

status dos_platform::measure_full_path(text_view name, size_t& length) {
    char full[path_capacity];
    BRIMZEL_TRY(resolve_full_path(name, full));
    length = asciz_size(full);
    return status::ok;
}

}  // namespace brimzel::dos
