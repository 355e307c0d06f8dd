#include "prepared_patch.h"

namespace brimzel {
namespace {

// Whether an overwrite can change a byte of a line. No line holds a CR, so
// a search text with one never matches (a tail never gives one; the pass
// relies on it, scanning many lines at once).
[[nodiscard]] bool changes_something(const prepared_patch& prepared) {
    const text_view overwrite = prepared.overwrite;
    return !overwrite.empty() && !equal(overwrite, prepared.search.substr(0, overwrite.size)) &&
           find_byte(prepared.search, carriage_return) == prepared.search.size;
}

// The fastest scan this build and processor have that is right for a search
// whose matches lie apart.
[[nodiscard]] patch_scan apart_scan() {
#if BRIMZEL_WIDE_CHUNKS
    if (__builtin_cpu_supports("avx2")) return patch_scan::apart_wide;
#endif
#if BRIMZEL_VECTOR_BLOCKS
    return patch_scan::apart_narrow;
#else
    return patch_scan::prefix_table;
#endif
}

}  // namespace

prepared_patch prepare_patch(text_view search, text_view replacement,
                             patch_table_storage& storage) {
    prepared_patch prepared;
    size_t size =
        search.size < limits::command_tail_capacity ? search.size : limits::command_tail_capacity;
    prepared.search = search.substr(0, size);
    prepared.fallback = storage.fallback;
    prepared.overwrite = replacement.substr(0, size);
    prepared.overwrite_holds_line_end =
        find_byte(prepared.overwrite, carriage_return) < prepared.overwrite.size;
    if (size == 0) return prepared;

    uint16_t* fallback = storage.fallback;
    fallback[0] = 0;
    for (size_t i = 1; i < size; ++i) {
        fallback[i] = static_cast<uint16_t>(
            prefix_step(prepared.search, fallback, fallback[i - 1], prepared.search[i]));
    }
    // The window as a match leaves it, read from its second byte; it is one
    // byte short of the search text, so no match ends inside it.
    size_t matched = 0;
    for (size_t i = 1; i < size; ++i) {
        uint8_t byte = i < prepared.overwrite.size ? prepared.overwrite[i] : prepared.search[i];
        matched = prefix_step(prepared.search, fallback, matched, byte);
    }
    prepared.matched_after_overwrite = matched;
    if (!changes_something(prepared)) return prepared;
    const bool matches_apart =
        fallback[size - 1] == 0 && matched == 0 && size <= longest_apart_search;
    prepared.scan = matches_apart ? apart_scan() : patch_scan::prefix_table;
    return prepared;
}

}  // namespace brimzel
