// The lead bytes of a code page's two-byte characters: the byte after one
// is the second half of its character, never a letter to capitalise, a
// separator or a forbidden byte. The backend hands over the table for the
// code page of its command tail. Where every byte is a character of its own
// (limits::has_lead_bytes false) the table is empty, holds none and costs
// nothing to hand on, so that the DOS program's one segment keeps its room.
// Small either way, it is handed on by value.
#pragma once

#include <stdint.h>

#include "backend_limits.h"

namespace brimzel {

template <bool holds_any>
class lead_byte_set;

template <>
class lead_byte_set<true> {
public:
    constexpr void add(uint8_t byte) { bits_[byte / 8] |= static_cast<uint8_t>(1U << (byte % 8)); }
    [[nodiscard]] constexpr bool contains(uint8_t byte) const {
        return ((static_cast<unsigned>(bits_[byte / 8]) >> (byte % 8U)) & 1U) != 0;
    }

private:
    uint8_t bits_[32] = {};
};

template <>
class lead_byte_set<false> {
public:
    [[nodiscard]] constexpr bool contains(uint8_t) const { return false; }
};

using lead_byte_table = lead_byte_set<limits::has_lead_bytes>;

}  // namespace brimzel
