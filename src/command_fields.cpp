#include "command_fields.h"

namespace brimzel {
namespace {

// The second byte of a two-byte character is never a letter: no code page
// puts a blank, a CR or a NUL there, so only capitals need to know of it.
[[nodiscard]] text_view normalise(text_view tail, byte_span storage, lead_byte_table lead_bytes) {
    size_t start = 0;
    while (start < tail.size && tail[start] == blank) ++start;
    size_t length = 0;
    bool second_byte = false;
    for (size_t i = start; i < tail.size && length < storage.size; ++i) {
        uint8_t byte = tail[i];
        if (byte == carriage_return || byte == 0x00) break;
        storage.data[length++] = second_byte ? byte : to_capital(byte);
        second_byte = !second_byte && lead_bytes.contains(byte);
    }
    return {storage.data, length};
}

struct split_text {
    text_view head;
    text_view rest;
};

// Only the one blank at the split is consumed; a second one starts `rest`.
[[nodiscard]] split_text split_at_first_blank(text_view text) {
    size_t blank_at = find_byte(text, blank);
    return {text.substr(0, blank_at), text.from(blank_at + 1)};
}

}  // namespace

run_fields split_command_tail(text_view tail, byte_span storage, lead_byte_table lead_bytes) {
    split_text first = split_at_first_blank(normalise(tail, storage, lead_bytes));
    split_text second = split_at_first_blank(first.rest);
    return {first.head, second.head, second.rest, lead_bytes};
}

}  // namespace brimzel
