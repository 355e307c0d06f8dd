// Any command tail: split_command_tail must give the fields the rules give,
// and the name rules must judge the name as the rules do.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <string>

#include "backend_limits.h"
#include "command_fields.h"
#include "file_names.h"
#include "reference.h"

namespace {

std::string string_of(brimzel::text_view text) {
    return {reinterpret_cast<const char*>(text.data), text.size};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > brimzel::limits::command_tail_capacity) return 0;
    std::string tail(reinterpret_cast<const char*>(data), size);
    static uint8_t storage[brimzel::limits::command_tail_capacity];
    brimzel::run_fields fields =
        brimzel::split_command_tail({data, size}, {storage, sizeof storage}, {});
    brimzel::reference::fields expected = brimzel::reference::split_command_tail(tail);
    if (string_of(fields.file_name) != expected.file_name ||
        string_of(fields.search_text) != expected.search_text ||
        string_of(fields.replacement_text) != expected.replacement_text) {
        std::abort();
    }
    if (brimzel::is_valid_file_name(fields.file_name, {}) !=
        brimzel::reference::is_valid_file_name(expected.file_name, '/')) {
        std::abort();
    }
    return 0;
}
