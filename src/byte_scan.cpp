/*
 * Keeps the first index the block scan visits, then returns text.size to end it.
 */
#include "byte_scan.h"

namespace brimzel {

size_t find_either_byte(text_view text, uint8_t a, uint8_t b) {
    size_t found = text.size;
    for_each_either_byte(text, a, b, 0, [&](size_t index) {
        found = index;
        return text.size;
    });
    return found;
}

}  // namespace brimzel
