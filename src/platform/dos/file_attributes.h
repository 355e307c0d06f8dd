// Files found, measured, deleted and made read-only by name, through their
// directory entries (dos_platform's members, in file_attributes.cpp); and
// the attribute bits of an entry, as INT 21h 43h and 4Eh give and take them.
#pragma once

#include <stdint.h>

namespace brimzel::dos {

inline constexpr uint8_t read_only_attribute = 0x01;
inline constexpr uint8_t normal_files = 0x00;
inline constexpr uint8_t hidden_and_system_files = 0x06;
// A read-only, hidden or system "temp.tf_" is never written over: DOS
// would not find it to delete it, and the user keeps what it holds.
inline constexpr uint8_t kept_file_attributes = read_only_attribute | hidden_and_system_files;

}  // namespace brimzel::dos
