// Helpers of the POSIX layer for the DOS view of names and paths. None keeps
// anything between calls: full_path_size counts in scratch its caller owns.
#pragma once

#include <stddef.h>

#include "../../status.h"
#include "../../text.h"

namespace brimzel::posix {

inline constexpr size_t path_capacity = 4096;

// The part of `path` before its last separator, or "." for none.
void directory_of(const char* path, char* directory, size_t capacity);

// The arguments after the program's name joined with single blanks: the
// command tail a DOS program would have been handed. Fails when it does not
// fit in `storage`.
[[nodiscard]] status join_arguments(int count, const char* const* arguments, byte_span storage,
                                    text_view& tail);

// Full paths are counted, never built: a stack of component sizes is all
// that `..` needs. 32 KiB, so its owner keeps it off the stack.
class path_counter {
public:
    void add(text_view path);
    // A path too deep to count is longer than any limit a caller checks.
    [[nodiscard]] size_t size() const;

private:
    static constexpr size_t max_depth = 4096;

    void add_component(text_view component);

    size_t sizes_[max_depth] = {};
    size_t depth_ = 0;
    size_t total_ = 0;
    bool too_deep_ = false;
};

// The size of the full path of `name` seen from `directory` (an absolute
// path), with `.` and `..` resolved and repeated separators dropped;
// `scratch` is emptied first.
[[nodiscard]] size_t full_path_size(text_view directory, text_view name, path_counter& scratch);

// Equal when the letters a to z are compared without case; any other byte
// must match exactly.
[[nodiscard]] bool equal_ignoring_case(text_view a, text_view b);

}  // namespace brimzel::posix
