// What the compiler expects of a C++ runtime, for a program that has none.
#include <stddef.h>
#include <stdint.h>

extern "C" {

// Four bytes a move, then the rest: the pass copies every byte it writes
// once, and the loop of byte moves this replaces ran five instructions a
// byte. The program has one segment, so DS and ES are the same, and every
// offset and count fits the 16 bits the string instructions use here.
void* memcpy(void* to, const void* from, size_t count) {
    void* out = to;
    size_t rest = count & 3;
    size_t words = count >> 2;
    asm volatile("cld\n\trep movsl\n\tmovw %w3, %%cx\n\trep movsb"
                 : "+D"(out), "+S"(from), "+c"(words)
                 : "r"(rest)
                 : "memory", "cc");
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
