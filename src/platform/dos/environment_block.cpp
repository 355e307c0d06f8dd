/*
 * Walks the block entry by entry, stepping past each NUL, until an entry starts with the prefix or
 * an empty one ends the list.
 */
#include "environment_block.h"

namespace brimzel::dos {

bool find_environment_entry(text_view block, text_view prefix, text_view& value) {
    while (!block.empty() && block[0] != 0) {
        size_t end = find_byte(block, 0);
        text_view entry = block.substr(0, end);
        if (equal(entry.substr(0, prefix.size), prefix)) {
            value = entry.from(prefix.size);
            return true;
        }
        block = block.from(end + 1);
    }
    return false;
}

}  // namespace brimzel::dos
