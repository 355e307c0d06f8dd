// The rules written out plainly, with std::string and no care for speed, for
// the unit tables and the fuzz targets to hold the program's logic against:
// the one statement of each rule in the tests.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>

namespace brimzel::reference {

// A field the tail does not reach stays empty.
struct fields {
    std::string file_name;
    std::string search_text;
    std::string replacement_text;
};

// Only the first two spaces after the leading ones part fields; later ones belong to the
// replacement. "a.txt  x y" gives "A.TXT", an empty search text and "X Y", because the second
// space follows the first directly.
inline fields split_command_tail(const std::string& tail) {
    // Only spaces are skipped: a tab is an ordinary byte of the field it is in. A tail of spaces
    // alone gives npos, which the loop turns into no rounds at all.
    size_t start = tail.find_first_not_of(' ');
    std::string normalised;
    for (size_t i = start == std::string::npos ? tail.size() : start; i < tail.size(); ++i) {
        char byte = tail[i];
        if (byte == '\r' || byte == '\0') break;
        // Plain ASCII arithmetic instead of toupper, so that bytes from 0x80 up stay as they are
        // in any locale.
        normalised += (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - 32) : byte;
    }
    fields result;
    size_t first = normalised.find(' ');
    result.file_name = normalised.substr(0, first);
    if (first == std::string::npos) return result;
    std::string rest = normalised.substr(first + 1);
    size_t second = rest.find(' ');
    result.search_text = rest.substr(0, second);
    if (second != std::string::npos) result.replacement_text = rest.substr(second + 1);
    return result;
}

inline bool is_valid_file_name(const std::string& name, char separator) {
    if (name.empty()) return false;
    const std::string forbidden = "*?\"+,:;<=>[]|";
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(name[i]);
        // A colon is allowed only as the second byte after a letter: "C:DATA.TXT" passes, while
        // "1:AB" fails at its colon and "C::AB" at the second one.
        bool drive_colon =
            i == 1 && byte == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
        if ((byte < 0x20 || forbidden.find(static_cast<char>(byte)) != std::string::npos) &&
            !drive_colon) {
            return false;
        }
    }
    size_t start = 0;
    while (true) {
        size_t end = name.find(separator, start);
        std::string component = name.substr(start, end == std::string::npos ? end : end - start);
        size_t dots = 0;
        for (char byte : component) dots += byte == '.';
        // A component may hold one dot, except that ".." is let through as a whole; "..." has
        // three and fails.
        if (component != "." && component != ".." && dots > 1) return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// Overwrites in place, so the line never changes length, and a replacement shorter than the search
// text leaves the rest of the match: "OLD1" with "NEW" becomes "NEW1". The search goes on at the
// next byte and sees what was just written: "AAA" with "AA" to "BA" becomes "BAA", then "BBA".
inline void patch_line(std::string& line, const std::string& search,
                       const std::string& replacement) {
    size_t n = line.size();
    for (size_t i = 0; i < n; ++i) {
        if (line.compare(i, search.size(), search) != 0 || n - i < search.size()) continue;
        // An empty search text matches everywhere, but makes k 0 and so changes nothing.
        size_t k = std::min({search.size(), replacement.size(), n - i});
        for (size_t j = 0; j < k; ++j) line[i + j] = replacement[j];
    }
}

// A failed pass still carries the lines finished before it failed: "A\r\nB" gives works false and
// "A\r\n".
struct pass_result {
    bool works;
    std::string temporary;
};

// The lines of `input` patched, as they reach the temporary file.
inline pass_result patch_pass(const std::string& input, const std::string& search,
                              const std::string& replacement) {
    const size_t longest_line = 32767;
    size_t position = 0;
    auto at_end = [&] { return position >= input.size() || input[position] == '\x1a'; };
    pass_result result{false, ""};
    while (true) {
        std::string line;
        while (true) {
            if (at_end()) return result;
            char byte = input[position++];
            if (byte == '\r') break;
            line += byte;
            if (line.size() > longest_line) return result;
        }
        if (at_end()) return result;
        ++position;
        patch_line(line, search, replacement);
        result.temporary += line + "\r\n";
        if (at_end()) {
            result.works = true;
            return result;
        }
    }
}

}  // namespace brimzel::reference
