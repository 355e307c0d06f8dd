/*
 * Builds an absolute DOS path in the caller's buffer from a drive, a current directory and a name.
 * split_drive takes the drive letter off the name; join_full_path writes the root and then passes
 * each component through path_writer, whose contents are always the path resolved so far, so that
 * `..` only has to cut its end. The terminator is written only on success.
 */
#include "full_path.h"

#include "../../backend_limits.h"

namespace brimzel::dos {

// Names are split at both slashes, as DOS itself splits them.
static_assert(limits::is_path_separator('\\') && limits::is_path_separator('/'));

namespace {

class path_writer {
public:
    path_writer(char* full, size_t capacity) : full_(full), capacity_(capacity) {}

    [[nodiscard]] bool put(uint8_t byte) {
        // Keeps a byte free for finish(): a capacity of 128 takes 127 characters.
        if (size_ + 1 >= capacity_) return false;
        full_[size_++] = static_cast<char>(byte);
        return true;
    }
    // Back to just after the previous backslash; false at the root ("D:\").
    [[nodiscard]] bool drop_last_component() {
        if (size_ <= root_size) return false;
        --size_;
        while (size_ > root_size && full_[size_ - 1] != '\\') --size_;
        // The separator goes too, unless it is the root's: "D:\A\B" becomes "D:\A", but "D:\A"
        // becomes "D:\".
        if (size_ > root_size) --size_;
        return true;
    }
    [[nodiscard]] bool at_root() const { return size_ == root_size; }
    void finish() { full_[size_] = '\0'; }

    static constexpr size_t root_size = 3;

private:
    char* full_;
    size_t capacity_;
    size_t size_ = 0;
};

[[nodiscard]] bool put_capitals(path_writer& out, text_view part) {
    for (size_t i = 0; i < part.size; ++i) {
        if (!out.put(to_capital(part[i]))) return false;
    }
    return true;
}

// One component, cut as DOS cuts it: eight bytes of name, three of extension.
[[nodiscard]] bool put_component(path_writer& out, text_view component) {
    // The root already ends in a backslash, so only later components need one.
    if (!out.at_root() && !out.put('\\')) return false;
    size_t dot = find_byte(component, '.');
    // For example, "longfilename.text" becomes "LONGFILE.TEX".
    if (!put_capitals(out, component.substr(0, dot < 8 ? dot : 8))) return false;
    if (dot >= component.size) return true;
    text_view extension = component.substr(dot + 1, 3);
    // A trailing dot is dropped: "NAME." gives "NAME".
    if (extension.empty()) return true;
    return out.put('.') && put_capitals(out, extension);
}

// Each component of `path` in turn, separators of either kind between them.
[[nodiscard]] bool put_components(path_writer& out, text_view path) {
    size_t start = 0;
    while (start <= path.size) {
        size_t end = start;
        while (end < path.size && !limits::is_path_separator(path[end])) ++end;
        text_view component = path.substr(start, end - start);
        if (equal(component, literal(".."))) {
            if (!out.drop_last_component()) return false;
        } else if (!component.empty() && !equal(component, literal("."))) {
            // Empty components, from doubled, leading or trailing separators, never get here.
            if (!put_component(out, component)) return false;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace

drive_split split_drive(text_view name) {
    if (name.size < 2 || name[1] != ':') return {0, name};
    return {to_capital(name[0]), name.from(2)};
}

bool starts_at_root(text_view rest) { return !rest.empty() && limits::is_path_separator(rest[0]); }

status join_full_path(uint8_t drive, text_view current_directory, text_view rest, char* full,
                      size_t capacity) {
    path_writer out(full, capacity);
    if (!out.put(drive) || !out.put(':') || !out.put('\\')) return status::failed;
    // A relative name resolves against the current directory: "A\B" with "..\C" on drive D gives
    // "D:\A\C".
    if (!starts_at_root(rest) && !put_components(out, current_directory)) return status::failed;
    if (!put_components(out, rest)) return status::failed;
    out.finish();
    return status::ok;
}

}  // namespace brimzel::dos
