// Writing patches into a line: one at a time, and, for search texts whose
// matches lie apart, all the matches of a chunk at once.
#pragma once

#include "prepared_patch.h"
#include "scan_blocks.h"

namespace brimzel {

template <size_t size>
inline void copy_fixed(uint8_t* to, const uint8_t* from) {
    __builtin_memcpy(to, from, size);
}

// Writes a patch with two moves of a size known at compile time, the second
// ending where the patch ends, up to 32 bytes; a call of the library's copy
// for each match was most of the cost of a dense run. The MS-DOS build
// keeps the one copy, for its size.
inline void write_patch(uint8_t* to, text_view patch) {
#if BRIMZEL_VECTOR_BLOCKS
    const size_t size = patch.size;
    const uint8_t* from = patch.data;
    if (size > 32) {
        copy_bytes(to, patch);
    } else if (size >= 16) {
        copy_fixed<16>(to, from);
        copy_fixed<16>(to + size - 16, from + size - 16);
    } else if (size >= 8) {
        copy_fixed<8>(to, from);
        copy_fixed<8>(to + size - 8, from + size - 8);
    } else if (size >= 4) {
        copy_fixed<4>(to, from);
        copy_fixed<4>(to + size - 4, from + size - 4);
    } else if (size >= 2) {
        copy_fixed<2>(to, from);
        copy_fixed<2>(to + size - 2, from + size - 2);
    } else if (size == 1) {
        *to = *from;
    }
#else
    copy_bytes(to, patch);
#endif
}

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

// For a patch of `size` bytes: each chunk's match starts are found by
// comparing each of its places with the whole search text, and every match
// that covers a byte of the chunk is applied at once, with no step for each
// match. A chunk's compares see the text as the chunks before left it; a
// place inside a match just patched is no match before the patch nor after
// it, as matches_apart says, so they find the matches of the text as it
// stands. With `after_line_end_fits`, a place right after a CR is no match.
template <size_t size>
void patch_in_chunks(byte_span line, const prepared_patch& patch, bool after_line_end_fits) {
    const text_view search = patch.search;
    const size_t last = search.size - 1;
    chunk wanted[longest_apart_search];
    for (size_t i = 0; i < search.size; ++i) wanted[i] = scan_blocks::splat(search[i]);
    chunk change[size];
    for (size_t t = 0; t < size; ++t) {
        change[t] = scan_blocks::splat(static_cast<uint8_t>(search[t] ^ patch.patch[t]));
    }
    const chunk line_end = scan_blocks::splat(carriage_return);
    // Whether the search text's first and last bytes fit anywhere in the
    // block at `bytes`.
    auto ends_fit_in_block = [&](const uint8_t* bytes) {
        chunk fit{};
        for (size_t offset = 0; offset < scan_blocks::block_size; offset += chunk_size) {
            fit |= scan_blocks::equal_bytes(scan_blocks::load_chunk(bytes + offset), wanted[0]) &
                   scan_blocks::equal_bytes(scan_blocks::load_chunk(bytes + offset + last),
                                            wanted[last]);
        }
        return scan_blocks::any_byte(fit);
    };
    chunk before{};  // the match starts of the chunk before
    bool any_before = false;
    size_t at = 0;
    // A chunk's compares read `last` bytes past it.
    const size_t end = line.size - last;
    while (true) {
        // Blocks where the search text's first and last bytes never fit,
        // and no match runs into, are passed at once.
        if (!any_before) {
            while (at + scan_blocks::block_size <= end && !ends_fit_in_block(line.data + at)) {
                at += scan_blocks::block_size;
            }
        }
        if (at + chunk_size > end) break;
        uint8_t* bytes = line.data + at;
        chunk starts = scan_blocks::equal_bytes(scan_blocks::load_chunk(bytes), wanted[0]) &
                       scan_blocks::equal_bytes(scan_blocks::load_chunk(bytes + last), wanted[last]);
        if (scan_blocks::any_byte(starts)) {
            for (size_t i = 1; i < last; ++i) {
                starts &= scan_blocks::equal_bytes(scan_blocks::load_chunk(bytes + i), wanted[i]);
            }
            if (after_line_end_fits) {
                chunk after_cr =
                    at == 0 ? scan_blocks::bytes_before<1>(
                                  chunk{}, scan_blocks::equal_bytes(scan_blocks::load_chunk(bytes),
                                                                    line_end))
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
    // The matches of the chunk before that run on past it are written whole,
    // then the last places are tried one at a time.
    for (uint32_t found = static_cast<uint32_t>(__builtin_ia32_pmovmskb128(before)); found != 0;
         found &= found - 1) {
        size_t start = at - chunk_size + static_cast<size_t>(__builtin_ctz(found));
        if (start + size > at) write_patch(line.data + start, patch.patch);
    }
    for (size_t i = at; i + search.size <= line.size;) {
        if (!equal(line.view().slice(i, search.size), search) ||
            (after_line_end_fits && i > 0 && line.data[i - 1] == carriage_return)) {
            ++i;
            continue;
        }
        write_patch(line.data + i, patch.patch);
        i += search.size;
    }
}

// One patch_in_chunks for each patch size, chosen once a scan.
template <size_t size>
void patch_sized(byte_span line, const prepared_patch& patch, bool after_line_end_fits) {
    if constexpr (size < longest_apart_search) {
        if (patch.patch.size != size) {
            return patch_sized<size + 1>(line, patch, after_line_end_fits);
        }
    }
    patch_in_chunks<size>(line, patch, after_line_end_fits);
}

}  // namespace apart_patching

// Patches every match in `line`, for a patch whose matches lie apart
// (prepared_patch::matches_apart). Over several lines laid out as in the
// input, a window that starts right after a CR starts at the line end's LF
// and is no match; only a search text that starts with an LF can fit there.
inline void patch_apart(byte_span line, const prepared_patch& patch, bool several_lines) {
    apart_patching::patch_sized<1>(line, patch, several_lines && patch.search[0] == line_feed);
}

#endif

}  // namespace brimzel
