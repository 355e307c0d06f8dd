/*
 * Rebuilds a name from left to right, turning each component into the spelling its directory
 * holds. The path built so far doubles as the directory searched for the next component, so each
 * one must be settled before the one after it. Empty, `.` and `..` components are copied without a
 * lookup, and the first failure ends the walk.
 */
#include "name_resolution.h"

#include <dirent.h>
#include <string.h>
#include <sys/stat.h>

#include "../asciz.h"
#include "path_text.h"

namespace brimzel::posix {
namespace {

class path_builder {
public:
    path_builder(char* path, size_t capacity) : path_(path), capacity_(capacity) {
        path_[0] = '\0';
    }

    // The size stays below the capacity, so the subtraction cannot wrap and the terminator has
    // room: with a capacity of 8 and 3 bytes used, 4 more fit and 5 fail.
    [[nodiscard]] status append(text_view bytes) {
        if (bytes.size >= capacity_ - size_) return status::failed;
        memcpy(path_ + size_, bytes.data, bytes.size);
        size_ += bytes.size;
        path_[size_] = '\0';
        return status::ok;
    }
    void truncate(size_t size) {
        size_ = size;
        path_[size_] = '\0';
    }
    [[nodiscard]] size_t size() const { return size_; }
    [[nodiscard]] const char* c_str() const { return path_; }

private:
    char* path_;
    size_t capacity_;
    size_t size_ = 0;
};

[[nodiscard]] bool is_literal_component(text_view component) {
    return component.empty() || equal(component, literal(".")) || equal(component, literal(".."));
}

// Appends to `path`, which holds the directory so far, the entry that
// `component` names in it.
[[nodiscard]] status append_matching_entry(path_builder& path, text_view component) {
    size_t directory_size = path.size();
    BRIMZEL_TRY(path.append(component));
    struct stat exact;
    // lstat does not follow links, so a dangling link counts as an entry too.
    if (lstat(path.c_str(), &exact) == 0) return status::ok;
    path.truncate(directory_size);

    DIR* directory = opendir(directory_size == 0 ? "." : path.c_str());
    if (directory == nullptr) return path.append(component);
    char match[256];
    size_t matches = 0;
    while (const dirent* entry = readdir(directory)) {
        text_view candidate = view_of_asciz(entry->d_name);
        if (!equal_ignoring_case(candidate, component)) continue;
        if (++matches > 1) break;
        memcpy(match, entry->d_name, candidate.size + 1);
    }
    closedir(directory);
    if (matches > 1) return status::failed;
    if (matches == 0) return path.append(component);
    // Equal sizes are part of a match, so the component's size is the entry's too.
    return path.append({reinterpret_cast<const uint8_t*>(match), component.size});
}

}  // namespace

status resolve_dos_name(text_view name, char* path, size_t capacity) {
    path_builder builder(path, capacity);
    text_view rest = name;
    if (!rest.empty() && rest[0] == '/') {
        BRIMZEL_TRY(builder.append(literal("/")));
        rest = rest.from(1);
    }
    while (true) {
        size_t end = find_byte(rest, '/');
        text_view component = rest.substr(0, end);
        if (is_literal_component(component)) {
            BRIMZEL_TRY(builder.append(component));
        } else {
            BRIMZEL_TRY(append_matching_entry(builder, component));
        }
        // For `a/` the last round appends an empty component, which keeps the trailing separator.
        if (end == rest.size) return status::ok;
        BRIMZEL_TRY(builder.append(literal("/")));
        rest = rest.from(end + 1);
    }
}

}  // namespace brimzel::posix
