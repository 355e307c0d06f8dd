// NUL-terminated names, as operating systems take them, and views of them.
// Shared by the platform layers; freestanding like the rest.
#pragma once

#include "../status.h"
#include "../text.h"

namespace brimzel {

[[nodiscard]] inline size_t asciz_size(const char* text) {
    size_t size = 0;
    while (text[size] != '\0') ++size;
    return size;
}

[[nodiscard]] inline text_view view_of_asciz(const char* text) {
    return {reinterpret_cast<const uint8_t*>(text), asciz_size(text)};
}

// Fails when `name` holds a NUL, which would end it early, or does not fit
// in `capacity` bytes with its terminator.
[[nodiscard]] inline status to_asciz(text_view name, char* out, size_t capacity) {
    if (name.size >= capacity || find_byte(name, 0) < name.size) return status::failed;
    copy_bytes(reinterpret_cast<uint8_t*>(out), name);
    out[name.size] = '\0';
    return status::ok;
}

template <size_t N>
[[nodiscard]] inline status to_asciz(text_view name, char (&out)[N]) {
    return to_asciz(name, out, N);
}

}  // namespace brimzel
