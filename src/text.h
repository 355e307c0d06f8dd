// Counted byte strings: the program's only string type. No terminator, any
// byte value, compared byte for byte as unsigned bytes.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace brimzel {

// The longest string the program ever holds: a line, a command tail.
inline constexpr size_t max_text_size = 32767;

struct text_view {
    const uint8_t* data = nullptr;
    size_t size = 0;

    [[nodiscard]] constexpr uint8_t operator[](size_t index) const { return data[index]; }
    [[nodiscard]] constexpr bool empty() const { return size == 0; }

    // The bytes from `start` on, at most `count` of them; empty past the end.
    [[nodiscard]] constexpr text_view substr(size_t start, size_t count) const {
        if (start >= size) return {data + size, 0};
        size_t left = size - start;
        return {data + start, count < left ? count : left};
    }
    [[nodiscard]] constexpr text_view from(size_t start) const { return substr(start, size); }
};

// A writable run of bytes, such as a line being patched in place.
struct byte_span {
    uint8_t* data = nullptr;
    size_t size = 0;

    [[nodiscard]] constexpr text_view view() const { return {data, size}; }
};

// A view of a string literal, without its terminator.
template <size_t N>
[[nodiscard]] inline text_view literal(const char (&text)[N]) {
    return {reinterpret_cast<const uint8_t*>(text), N - 1};
}

// A string fixed at compile time, usable wherever a text_view is.
template <size_t N>
struct text_constant {
    static constexpr size_t size = N - 1;
    uint8_t bytes[N] = {};

    consteval text_constant(const char (&text)[N]) {
        for (size_t i = 0; i < N; ++i) bytes[i] = static_cast<uint8_t>(text[i]);
    }
    [[nodiscard]] constexpr text_view view() const { return {bytes, N - 1}; }
    constexpr operator text_view() const { return view(); }
};

[[nodiscard]] constexpr bool equal(text_view a, text_view b) {
    if (a.size != b.size) return false;
    for (size_t i = 0; i < a.size; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// Returns the index of the first `byte` in `text`, or text.size when absent.
[[nodiscard]] constexpr size_t find_byte(text_view text, uint8_t byte) {
    size_t index = 0;
    while (index < text.size && text[index] != byte) ++index;
    return index;
}

// The letters a to z as capitals; every other byte, 0x80 to 0xFF included,
// as it is: the only case DOS names and the command tail know.
[[nodiscard]] constexpr uint8_t to_capital(uint8_t byte) {
    return (byte >= 'a' && byte <= 'z') ? static_cast<uint8_t>(byte - 0x20) : byte;
}

// The compiler's memcpy: the C library's on a hosted build, the program's
// own where there is none.
inline void copy_bytes(uint8_t* to, text_view from) {
    if (from.size != 0) __builtin_memcpy(to, from.data, from.size);
}

inline constexpr uint8_t blank = 0x20;
inline constexpr uint8_t carriage_return = 0x0D;
inline constexpr uint8_t line_feed = 0x0A;
inline constexpr uint8_t end_of_input = 0x1A;

}  // namespace brimzel
