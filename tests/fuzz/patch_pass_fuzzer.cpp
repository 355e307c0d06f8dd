// Any file and any fields: the pass must write to "temp.tf_" exactly what the
// rules say, succeed exactly when they do, and read in blocks of any size.
// Input: a byte for the search text's length, one for the replacement's, one
// for the read size, then the two texts and the file's bytes.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <string>

#include "memory_platform.h"
#include "patch_file.h"
#include "reference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    size_t search_size = data[0] % 9;
    size_t replacement_size = data[1] % 9;
    size_t read_size = data[2] % 4 == 0 ? 512 : data[2] % 13 + 1;
    if (size < 3 + search_size + replacement_size) return 0;
    const char* bytes = reinterpret_cast<const char*>(data) + 3;
    std::string search(bytes, search_size);
    std::string replacement(bytes + search_size, replacement_size);
    std::string input(bytes + search_size + replacement_size,
                      size - 3 - search_size - replacement_size);

    static const std::string name = "DATA.TXT";
    brimzel::testing::memory_platform system;
    system.read_size = read_size;
    system.files[name].bytes = input;
    static brimzel::pass_files files;
    static brimzel::pass_storage storage;
    brimzel::run_fields fields{brimzel::testing::view_of(name), brimzel::testing::view_of(search),
                               brimzel::testing::view_of(replacement)};
    bool works = brimzel::patch_file(system, files, fields, storage) == brimzel::status::ok;
    if (files.input.is_open()) (void)files.input.close(system);
    if (files.temporary.is_open())
        (void)files.temporary.close(system, brimzel::durability::as_written);

    brimzel::reference::pass_result expected =
        brimzel::reference::patch_pass(input, search, replacement);
    if (works != expected.works || system.files["temp.tf_"].bytes != expected.temporary ||
        system.files[name].bytes != input) {
        std::abort();
    }
    return 0;
}
