#include "file_names.h"

#include "backend_limits.h"

namespace brimzel {
namespace {

inline constexpr text_constant forbidden_bytes{"*?\"+,:;<=>[]|"};

[[nodiscard]] bool is_forbidden_byte(uint8_t byte) {
    return byte < 0x20 || find_byte(forbidden_bytes, byte) < forbidden_bytes.size;
}

[[nodiscard]] bool is_drive_colon(text_view name, size_t index) {
    if (index != 1 || name[index] != ':') return false;
    uint8_t drive = name[0];
    return (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
}

[[nodiscard]] bool is_directory_reference(text_view component) {
    return equal(component, literal(".")) || equal(component, literal(".."));
}

[[nodiscard]] bool has_second_dot(text_view component) {
    if (is_directory_reference(component)) return false;
    size_t first = find_byte(component, '.');
    // find_byte gives the size when it finds nothing. In A.B.C the first dot is at 1, and the
    // rest, B.C, has another at 1, below its size of 3.
    return find_byte(component.from(first + 1), '.') < component.from(first + 1).size;
}

// The second byte of a two-byte character is part of its character, never
// a separator or a forbidden byte.
[[nodiscard]] size_t next_character(text_view name, size_t index, lead_byte_table lead_bytes) {
    return index + (lead_bytes.contains(name[index]) && index + 1 < name.size ? 2 : 1);
}

}  // namespace

bool is_valid_file_name(text_view name, lead_byte_table lead_bytes) {
    if (name.empty()) return false;
    for (size_t i = 0; i < name.size; i = next_character(name, i, lead_bytes)) {
        if (is_forbidden_byte(name[i]) && !is_drive_colon(name, i)) return false;
    }
    size_t component_start = 0;
    for (size_t i = 0; i <= name.size;
         i = i < name.size ? next_character(name, i, lead_bytes) : i + 1) {
        if (i < name.size && !limits::is_path_separator(name[i])) continue;
        if (has_second_dot(name.substr(component_start, i - component_start))) return false;
        component_start = i + 1;
    }
    return true;
}

}  // namespace brimzel
