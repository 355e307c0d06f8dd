#include "command_line.h"

namespace brimzel::windows {
namespace {

template <typename unit>
[[nodiscard]] constexpr bool is_separator(unit character) {
    return character == ' ' || character == '\t';
}

template <typename unit>
class joined_text {
public:
    joined_text(unit* out, size_t capacity) : out_(out), capacity_(capacity) {}

    [[nodiscard]] bool put(unit character) {
        if (size_ == capacity_) return false;
        out_[size_++] = character;
        return true;
    }
    void drop(size_t count) { size_ -= count; }
    [[nodiscard]] size_t size() const { return size_; }

private:
    unit* out_;
    size_t capacity_;
    size_t size_ = 0;
};

// The program's name ends at its closing quote when it starts with one
// (backslashes mean nothing in it), else at the first blank or tab.
template <typename unit>
[[nodiscard]] size_t end_of_program_name(const unit* line, size_t length) {
    size_t end = 0;
    if (length > 0 && line[0] == '"') {
        end = 1;
        while (end < length && line[end] != '"') ++end;
        return end < length ? end + 1 : end;
    }
    while (end < length && !is_separator(line[end])) ++end;
    return end;
}

}  // namespace

// Quotes are counted as CommandLineToArgvW counts them: a quote opens or
// closes a group, and inside one every third quote of a run is a literal
// quote. 2n backslashes before a quote are n backslashes; 2n + 1 are n and
// a literal quote.
template <typename unit>
status join_arguments_of(const unit* command_line, size_t length, unit* out, size_t capacity,
                         size_t& size) {
    joined_text<unit> joined(out, capacity);
    size_t at = end_of_program_name(command_line, length);
    while (at < length && is_separator(command_line[at])) ++at;
    size_t quotes = 0;
    size_t backslashes = 0;
    bool fits = true;
    while (at < length && fits) {
        unit character = command_line[at];
        if (is_separator(character) && quotes == 0) {
            while (at < length && is_separator(command_line[at])) ++at;
            if (at < length) fits = joined.put(' ');
            backslashes = 0;
        } else if (character == '"') {
            joined.drop(backslashes / 2);
            if (backslashes % 2 == 0) {
                ++quotes;
            } else {
                joined.drop(1);
                fits = joined.put('"');
            }
            backslashes = 0;
            for (++at; at < length && command_line[at] == '"' && fits; ++at) {
                if (++quotes == 3) {
                    fits = joined.put('"');
                    quotes = 0;
                }
            }
            if (quotes == 2) quotes = 0;
        } else {
            backslashes = character == '\\' ? backslashes + 1 : 0;
            fits = joined.put(character);
            ++at;
        }
    }
    size = joined.size();
    return ok_if(fits);
}

template status join_arguments_of<wchar_t>(const wchar_t*, size_t, wchar_t*, size_t, size_t&);
template status join_arguments_of<char16_t>(const char16_t*, size_t, char16_t*, size_t, size_t&);

}  // namespace brimzel::windows
