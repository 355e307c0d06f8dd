#include "file_attributes.h"

#include "../asciz.h"
#include "dos_calls.h"
#include "dos_platform.h"
#include "name_resolution.h"

namespace brimzel::dos {
namespace {

// Offsets in a find's transfer area.
inline constexpr size_t found_attribute_offset = 0x15;
inline constexpr size_t found_size_offset = 0x1A;

}  // namespace

// INT 21h 4300h reads the attributes and 4301h sets them, with only the
// read-only bit changed: the archive bit and the rest stay as they were.
status dos_platform::set_read_only(text_view name, bool read_only) {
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
    BRIMZEL_TRY(find_file(name, normal_files, found));
    size = found.size();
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

}  // namespace brimzel::dos
