// Patching a line whose search text's matches lie apart: all the matches of
// a chunk at once, 16 bytes at a time with SSE2 (patch_scan::apart_narrow)
// and 32 with AVX2 (patch_scan::apart_wide).
#pragma once

#include "line_layout.h"
#include "prepared_patch.h"
#include "scan_blocks.h"
#include "write_patch.h"

namespace brimzel {

#if BRIMZEL_VECTOR_BLOCKS

namespace apart_patching {

using scan_blocks::chunk;
using scan_blocks::chunk_size;

// What the matches starting in `starts`, and in `before` (the chunk before),
// do to a chunk: change[t] is how the patch's byte t differs from the search
// text's, as bits to flip, and each byte a match covers takes the change of
// its place in the match. Matches lie apart, so no byte takes two.
template <size_t t, size_t size>
[[nodiscard]] inline chunk changes_from(chunk before, chunk starts, const chunk* change) {
    if constexpr (t == size) {
        return chunk{};
    } else {
        return (scan_blocks::bytes_before<t>(before, starts) & change[t]) |
               changes_from<t + 1, size>(before, starts, change);
    }
}

// After the last whole chunk, at `at`: the matches of the chunk before
// (`before`, one bit for each of its `width` places) that run on past it are
// written whole, then the last places are tried one at a time.
inline void finish_tail(byte_span line, const prepared_patch& patch, bool after_line_end_fits,
                        size_t at, uint32_t before, size_t width, size_t size) {
    const text_view search = patch.search;
    for (uint32_t found = before; found != 0; found &= found - 1) {
        size_t start = at - width + static_cast<size_t>(__builtin_ctz(found));
        if (start + size > at) write_patch(line.data + start, patch.overwrite);
    }
    for (size_t i = at; i + search.size <= line.size;) {
        if (!equal(line.view().substr(i, search.size), search) ||
            (after_line_end_fits && i > 0 && line.data[i - 1] == carriage_return)) {
            ++i;
            continue;
        }
        write_patch(line.data + i, patch.overwrite);
        i += search.size;
    }
}

// For a patch of `size` bytes: each chunk's match starts are found by
// comparing each of its places with the whole search text, and every match
// that covers a byte of the chunk is applied at once, with no step for each
// match. A chunk's compares see the text as the chunks before left it; a
// place inside a match just patched is no match before the overwrite nor
// after it, as patch_scan::apart_narrow says, so they find the matches of
// the text as it stands. With `after_line_end_fits`, a place right after a CR is no match.
template <size_t size>
void patch_in_chunks(byte_span line, const prepared_patch& patch, bool after_line_end_fits) {
    const text_view search = patch.search;
    const size_t last = search.size - 1;
    chunk wanted[longest_apart_search];
    for (size_t i = 0; i < search.size; ++i) wanted[i] = scan_blocks::splat(search[i]);
    chunk change[size];
    for (size_t t = 0; t < size; ++t) {
        change[t] = scan_blocks::splat(static_cast<uint8_t>(search[t] ^ patch.overwrite[t]));
    }
    const chunk line_end = scan_blocks::splat(carriage_return);
    // Where the search text's first and last bytes fit in a block.
    const scan_blocks::byte_pair_marks ends_fit(search[0], last, search[last]);
    chunk before{};  // the match starts of the chunk before
    bool any_before = false;
    size_t at = 0;
    // A chunk's compares read `last` bytes past it.
    const size_t end = line.size - last;
    while (true) {
        // Blocks where the search text's first and last bytes never fit,
        // and no match runs into, are passed at once.
        if (!any_before) {
            while (at + scan_blocks::block_size <= end && ends_fit.at(line.data + at) == 0) {
                at += scan_blocks::block_size;
            }
        }
        if (at + chunk_size > end) break;
        uint8_t* bytes = line.data + at;
        chunk starts =
            scan_blocks::equal_bytes(scan_blocks::load_chunk(bytes), wanted[0]) &
            scan_blocks::equal_bytes(scan_blocks::load_chunk(bytes + last), wanted[last]);
        if (scan_blocks::any_byte(starts)) {
            for (size_t i = 1; i < last; ++i) {
                starts &= scan_blocks::equal_bytes(scan_blocks::load_chunk(bytes + i), wanted[i]);
            }
            if (after_line_end_fits) {
                chunk after_cr =
                    at == 0
                        ? scan_blocks::bytes_before<1>(
                              chunk{},
                              scan_blocks::equal_bytes(scan_blocks::load_chunk(bytes), line_end))
                        : scan_blocks::equal_bytes(scan_blocks::load_chunk(bytes - 1), line_end);
                starts &= ~after_cr;
            }
        } else if (!any_before) {
            at += chunk_size;
            continue;
        }
        chunk patched =
            scan_blocks::load_chunk(bytes) ^ changes_from<0, size>(before, starts, change);
        __builtin_memcpy(bytes, &patched, chunk_size);
        before = starts;
        any_before = scan_blocks::any_byte(starts);
        at += chunk_size;
    }
    finish_tail(line, patch, after_line_end_fits, at,
                static_cast<uint32_t>(__builtin_ia32_pmovmskb128(before)), chunk_size, size);
}

#if BRIMZEL_WIDE_CHUNKS
// The same 32 bytes at a time, for processors with AVX2; the first and the
// last byte of a block are looked at in one go. A loop written once for
// both widths would need its body compiled for AVX2 in one copy and not in
// the other: the compilers refuse to inline the AVX2 steps into a body that
// is not itself compiled for AVX2, so each width keeps its own loop.
namespace wide {

using vector = char __attribute__((vector_size(32)));
using lanes = long long __attribute__((vector_size(32)));
inline constexpr size_t vector_size = 32;

#define BRIMZEL_WIDE [[gnu::target("avx2"), gnu::always_inline]] inline

BRIMZEL_WIDE vector splat(uint8_t byte) { return vector{} + static_cast<char>(byte); }
BRIMZEL_WIDE vector load(const uint8_t* bytes) {
    vector value;
    __builtin_memcpy(&value, bytes, vector_size);
    return value;
}
BRIMZEL_WIDE vector equal_bytes(vector value, vector pattern) { return value == pattern; }
BRIMZEL_WIDE uint32_t marks_of(vector value) {
    return static_cast<uint32_t>(__builtin_ia32_pmovmskb256(value));
}

// As scan_blocks::bytes_before: the 32 bytes that start `shift` bytes
// before `current`. Each 16-byte lane is joined to the one below it, the
// lower lane of `current` to the upper lane of `before`.
template <size_t shift>
BRIMZEL_WIDE vector bytes_before(vector before, vector current) {
    if constexpr (shift == 0) {
        return current;
    } else {
        const lanes now = __builtin_bit_cast(lanes, current);
        const lanes below = __builtin_ia32_permti256(__builtin_bit_cast(lanes, before), now, 0x21);
#if defined(__clang__)
        return __builtin_ia32_palignr256(current, __builtin_bit_cast(vector, below), 16 - shift);
#else
        return __builtin_bit_cast(vector, __builtin_ia32_palignr256(now, below, (16 - shift) * 8));
#endif
    }
}

template <size_t t, size_t size>
BRIMZEL_WIDE vector changes_from(vector before, vector starts, const vector* change) {
    if constexpr (t == size) {
        return vector{};
    } else {
        return (bytes_before<t>(before, starts) & change[t]) |
               changes_from<t + 1, size>(before, starts, change);
    }
}

// apart_patching::patch_in_chunks, 32 bytes at a time.
template <size_t size>
[[gnu::target("avx2")]] void patch_in_chunks(byte_span line, const prepared_patch& patch,
                                             bool after_line_end_fits) {
    const text_view search = patch.search;
    const size_t last = search.size - 1;
    vector wanted[longest_apart_search];
    for (size_t i = 0; i < search.size; ++i) wanted[i] = splat(search[i]);
    vector change[size];
    for (size_t t = 0; t < size; ++t) {
        change[t] = splat(static_cast<uint8_t>(search[t] ^ patch.overwrite[t]));
    }
    const vector line_end = splat(carriage_return);
    vector before{};
    bool any_before = false;
    size_t at = 0;
    const size_t end = line.size - last;
    while (true) {
        if (!any_before) {
            while (at + 2 * vector_size <= end) {
                const uint8_t* bytes = line.data + at;
                vector fit = (equal_bytes(load(bytes), wanted[0]) &
                              equal_bytes(load(bytes + last), wanted[last])) |
                             (equal_bytes(load(bytes + vector_size), wanted[0]) &
                              equal_bytes(load(bytes + vector_size + last), wanted[last]));
                if (marks_of(fit) != 0) break;
                at += 2 * vector_size;
            }
        }
        if (at + vector_size > end) break;
        uint8_t* bytes = line.data + at;
        vector starts =
            equal_bytes(load(bytes), wanted[0]) & equal_bytes(load(bytes + last), wanted[last]);
        if (marks_of(starts) != 0) {
            for (size_t i = 1; i < last; ++i) starts &= equal_bytes(load(bytes + i), wanted[i]);
            if (after_line_end_fits) {
                vector after_cr =
                    at == 0 ? bytes_before<1>(vector{}, equal_bytes(load(bytes), line_end))
                            : equal_bytes(load(bytes - 1), line_end);
                starts &= ~after_cr;
            }
        } else if (!any_before) {
            at += vector_size;
            continue;
        }
        vector patched = load(bytes) ^ changes_from<0, size>(before, starts, change);
        __builtin_memcpy(bytes, &patched, vector_size);
        before = starts;
        any_before = marks_of(starts) != 0;
        at += vector_size;
    }
    finish_tail(line, patch, after_line_end_fits, at, marks_of(before), vector_size, size);
}

#undef BRIMZEL_WIDE

}  // namespace wide
#endif

// The chunk loop of one width for the patch's size, chosen once a scan:
// `loop` calls patch_in_chunks<size> of that width.
template <size_t size, typename chunk_loop>
void patch_sized(chunk_loop loop, byte_span line, const prepared_patch& patch,
                 bool after_line_end_fits) {
    if constexpr (size < longest_apart_search) {
        if (patch.overwrite.size != size) {
            return patch_sized<size + 1>(loop, line, patch, after_line_end_fits);
        }
    }
    loop.template operator()<size>(line, patch, after_line_end_fits);
}

// Over several lines laid out as in the input, a window that starts right
// after a CR starts at the line end's LF and is no match; only a search
// text that starts with an LF can fit there.
[[nodiscard]] inline bool line_end_window_fits(const prepared_patch& patch, line_layout layout) {
    return layout == line_layout::several_lines && patch.search[0] == line_feed;
}

}  // namespace apart_patching

// Patches every match in `line` (patch_scan::apart_narrow), 16 bytes at a
// time.
inline void patch_apart_narrow(byte_span line, const prepared_patch& patch, line_layout layout) {
    auto narrow = []<size_t size>(byte_span l, const prepared_patch& p, bool fits) {
        apart_patching::patch_in_chunks<size>(l, p, fits);
    };
    apart_patching::patch_sized<1>(narrow, line, patch,
                                   apart_patching::line_end_window_fits(patch, layout));
}

#if BRIMZEL_WIDE_CHUNKS
// The same (patch_scan::apart_wide), 32 bytes at a time.
inline void patch_apart_wide(byte_span line, const prepared_patch& patch, line_layout layout) {
    auto wide = []<size_t size>(byte_span l, const prepared_patch& p, bool fits) {
        apart_patching::wide::patch_in_chunks<size>(l, p, fits);
    };
    apart_patching::patch_sized<1>(wide, line, patch,
                                   apart_patching::line_end_window_fits(patch, layout));
}
#endif

#endif

}  // namespace brimzel
