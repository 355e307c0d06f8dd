#include "help_request.h"

#include "brimzel_backend/help_texts.h"
#include "brimzel_version.h"

namespace brimzel {
namespace {

// The tail as the fields would see it, less its blanks at either end.
[[nodiscard]] text_view trimmed(text_view tail) {
    size_t end = 0;
    while (end < tail.size && tail[end] != carriage_return && tail[end] != 0x00) ++end;
    size_t start = 0;
    while (start < end && tail[start] == blank) ++start;
    while (end > start && tail[end - 1] == blank) --end;
    return tail.substr(start, end - start);
}

// An empty request is none: the empty tail stays a failed run.
[[nodiscard]] bool is_request(text_view tail, text_view request) {
    return !request.empty() && equal(tail, request);
}

}  // namespace

bool answer_help_request(platform& system, text_view tail) {
    text_view asked = trimmed(tail);
    if (is_request(asked, help_texts::usage_request)) {
        system.write_console(help_texts::usage);
        return true;
    }
    if (is_request(asked, help_texts::version_request)) {
        system.write_console(help_texts::version_prefix);
        system.write_console(build_version);
        system.write_console(help_texts::line_end);
        return true;
    }
    return false;
}

}  // namespace brimzel
