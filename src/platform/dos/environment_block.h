// The environment block of a DOS program: NUL-ended "NAME=value" entries,
// with an empty entry after the last.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "../../text.h"

namespace brimzel::dos {

// The value of the first entry that begins with exactly `prefix` (such as
// "COMSPEC="), or false when there is none.
[[nodiscard]] bool find_environment_entry(text_view block, text_view prefix, text_view& value);

// Reads an environment block a window at a time, from its start up to
// `limit`, for the first entry that begins with `prefix`, and hands its
// value to `take`, which says whether it took it. `copy(offset)` fills
// `window` with the block's bytes from `offset` on, whatever lies past its
// end. An entry longer than the window is passed over, unless it begins
// with `prefix`: then it is too long to take, and the walk ends there, as
// it does when `take` refuses the first such entry. True when a value was
// taken. Only a window's worth of the block is ever held, so a whole copy
// of it needs no memory.
template <size_t window_size, class copy_function, class take_function>
[[nodiscard]] bool find_in_environment(text_view prefix, uint8_t (&window)[window_size],
                                       size_t limit, copy_function copy, take_function take) {
    size_t offset = 0;
    bool found = false;
    while (!found && offset < limit) {
        copy(offset);
        if (window[0] == 0) break;
        text_view seen{window, sizeof window};
        size_t end = find_byte(seen, 0);
        text_view value;
        if (end < seen.size) {
            found = find_environment_entry(seen.substr(0, end + 1), prefix, value) && take(value);
            if (!found && equal(seen.substr(0, prefix.size), prefix)) break;
            offset += end + 1;
            continue;
        }
        // Longer than the window: too long to name the interpreter.
        if (equal(seen.substr(0, prefix.size), prefix)) break;
        while (end == seen.size && offset < limit) {
            offset += sizeof window;
            copy(offset);
            end = find_byte(seen, 0);
        }
        offset += end + 1;
    }
    return found;
}

}  // namespace brimzel::dos
