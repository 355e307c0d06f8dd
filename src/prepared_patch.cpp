#include "prepared_patch.h"

#include "scan_blocks.h"

namespace brimzel {
namespace {

// One step of the prefix-table scan: `matched` bytes matched, then `byte`.
[[nodiscard]] size_t advance(text_view search, const uint16_t* fallback, size_t matched,
                             uint8_t byte) {
    while (matched > 0 && byte != search[matched]) matched = fallback[matched - 1];
    return byte == search[matched] ? matched + 1 : 0;
}

}  // namespace

prepared_patch prepare_patch(text_view search, text_view replacement,
                             patch_table_storage& storage) {
    prepared_patch prepared;
    size_t size =
        search.size < limits::command_tail_capacity ? search.size : limits::command_tail_capacity;
    prepared.search = search.substr(0, size);
    prepared.fallback = storage.fallback;
    prepared.patch = replacement.substr(0, size);
    // No line holds a CR, so a search text with one never matches (a tail
    // never gives one; the pass relies on it, scanning many lines at once).
    prepared.changes_nothing =
        prepared.patch.empty() ||
        equal(prepared.patch, prepared.search.substr(0, prepared.patch.size)) ||
        find_byte(prepared.search, carriage_return) < prepared.search.size;
    prepared.patch_holds_line_end =
        find_byte(prepared.patch, carriage_return) < prepared.patch.size;
    if (size == 0) return prepared;

    uint16_t* fallback = storage.fallback;
    fallback[0] = 0;
    for (size_t i = 1; i < size; ++i) {
        fallback[i] = static_cast<uint16_t>(
            advance(prepared.search, fallback, fallback[i - 1], prepared.search[i]));
    }
    // The window as a match leaves it, read from its second byte; it is one
    // byte short of the search text, so no match ends inside it.
    size_t matched = 0;
    for (size_t i = 1; i < size; ++i) {
        uint8_t byte = i < prepared.patch.size ? prepared.patch[i] : prepared.search[i];
        matched = advance(prepared.search, fallback, matched, byte);
    }
    prepared.matched_after_patch = matched;
    prepared.matches_apart =
        fallback[size - 1] == 0 && matched == 0 && size <= longest_apart_search;
#if BRIMZEL_VECTOR_BLOCKS && defined(__x86_64__)
    prepared.wide = __builtin_cpu_supports("avx2");
#endif
    return prepared;
}

}  // namespace brimzel
