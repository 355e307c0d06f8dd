#include "command_line.h"

namespace brimzel::windows {

text_view command_tail_of(text_view command_line) {
    size_t end = 0;
    if (!command_line.empty() && command_line[0] == '"') {
        end = 1;
        while (end < command_line.size && command_line[end] != '"') ++end;
        if (end < command_line.size) ++end;
    } else {
        while (end < command_line.size && command_line[end] != ' ' && command_line[end] != '\t') {
            ++end;
        }
    }
    return command_line.from(end);
}

}  // namespace brimzel::windows
