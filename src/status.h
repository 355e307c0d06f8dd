// Every fallible operation returns a status; failures travel back by value to
// the one failure trap in the run driver, which keeps no reason.
#pragma once

#include <stdint.h>

namespace brimzel {

// clang-format 14 takes the attribute for the enum's name and joins the
// base type to the braces.
// clang-format off
enum class [[nodiscard]] status : uint8_t { ok, failed };
// clang-format on

// status::ok when `worked` holds, status::failed when it does not.
[[nodiscard]] constexpr status ok_if(bool worked) { return worked ? status::ok : status::failed; }

}  // namespace brimzel

// Returns the failure of `expression` to the caller at once.
#define BRIMZEL_TRY(expression)                                                      \
    do {                                                                             \
        if ((expression) != ::brimzel::status::ok) return ::brimzel::status::failed; \
    } while (0)
