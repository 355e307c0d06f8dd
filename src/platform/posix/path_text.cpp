#include "path_text.h"

#include <string.h>

#include "../asciz.h"

namespace brimzel::posix {
void path_counter::add(text_view path) {
    while (!path.empty()) {
        size_t end = find_byte(path, '/');
        add_component(path.substr(0, end));
        path = path.from(end + 1);
    }
}

size_t path_counter::size() const {
    if (too_deep_) return static_cast<size_t>(-1);
    return depth_ == 0 ? 1 : total_;
}

void path_counter::add_component(text_view component) {
    if (component.empty() || equal(component, literal("."))) return;
    if (equal(component, literal(".."))) {
        // Takes off the last component and its separator; at the root there is nothing to take.
        // `/a/bc/../d` counts 2, 5, 2 and then 4, the size of `/a/d`.
        if (depth_ > 0) total_ -= 1 + sizes_[--depth_];
        return;
    }
    if (depth_ == max_depth) {
        // Stays set even if a later `..` would climb back.
        too_deep_ = true;
        return;
    }
    sizes_[depth_++] = component.size;
    total_ += 1 + component.size;
}

status join_arguments(int count, const char* const* arguments, byte_span storage,
                      text_view& tail) {
    size_t size = 0;
    for (int i = 1; i < count; ++i) {
        text_view argument = view_of_asciz(arguments[i]);
        size_t needed = argument.size + (i > 1 ? 1 : 0);
        if (needed > storage.size - size) return status::failed;
        if (i > 1) storage.data[size++] = blank;
        copy_bytes(storage.data + size, argument);
        size += argument.size;
    }
    tail = {storage.data, size};
    return status::ok;
}

size_t full_path_size(text_view directory, text_view name, path_counter& scratch) {
    scratch = path_counter{};
    if (name.empty() || name[0] != '/') scratch.add(directory);
    scratch.add(name);
    return scratch.size();
}

bool equal_ignoring_case(text_view a, text_view b) {
    if (a.size != b.size) return false;
    for (size_t i = 0; i < a.size; ++i) {
        if (to_capital(a[i]) != to_capital(b[i])) return false;
    }
    return true;
}

void directory_of(const char* path, char* directory, size_t capacity) {
    const char* slash = strrchr(path, '/');
    size_t size = slash == nullptr ? 0 : (slash == path ? 1 : static_cast<size_t>(slash - path));
    if (size == 0 || size >= capacity) {
        strcpy(directory, slash == nullptr || size >= capacity ? "." : "/");
        return;
    }
    memcpy(directory, path, size);
    directory[size] = '\0';
}

}  // namespace brimzel::posix
