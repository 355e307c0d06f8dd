// What the compiler expects of a C++ runtime, for a program that has none.
#include <stddef.h>
#include <stdint.h>

extern "C" {

void* memcpy(void* to, const void* from, size_t count) {
    auto* out = static_cast<uint8_t*>(to);
    const auto* in = static_cast<const uint8_t*>(from);
    while (count-- > 0) *out++ = *in++;
    return to;
}

void* memmove(void* to, const void* from, size_t count) {
    auto* out = static_cast<uint8_t*>(to);
    const auto* in = static_cast<const uint8_t*>(from);
    if (out < in) return memcpy(to, from, count);
    while (count-- > 0) out[count] = in[count];
    return to;
}

void* memset(void* to, int byte, size_t count) {
    auto* out = static_cast<uint8_t*>(to);
    while (count-- > 0) *out++ = static_cast<uint8_t>(byte);
    return to;
}

// A pure virtual function is never called; an abstract class's table
// still names this.
void __cxa_pure_virtual() {}
}
