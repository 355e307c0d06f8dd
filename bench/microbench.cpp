// Google Benchmark: patch_line on the longest line, and the whole pass over
// an in-memory file, in bytes per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "memory_platform.h"
#include "patch_file.h"
#include "patch_line.h"

namespace brimzel {
namespace {

using testing::view_of;

constexpr size_t longest = max_text_size;

void run_patch_line(benchmark::State& state, std::string line, const std::string& search,
                    const std::string& replacement) {
    static patch_table_storage table;
    prepared_patch prepared = prepare_patch(view_of(search), view_of(replacement), table);
    const std::string original = line;
    // A patch changes the line, so each call gets the original back first,
    // outside the time measured.
    for (auto _ : state) {
        line = original;
        benchmark::ClobberMemory();
        auto start = std::chrono::steady_clock::now();
        patch_line({reinterpret_cast<uint8_t*>(line.data()), line.size()}, prepared);
        benchmark::ClobberMemory();
        auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}

// No match on a line of A: the search texts share all but their last byte
// with the line, the hardest case for a scan that restarts at every byte.
void patch_line_no_match_4(benchmark::State& state) {
    run_patch_line(state, std::string(longest, 'A'), "AAAB", "XXXX");
}
void patch_line_no_match_200(benchmark::State& state) {
    run_patch_line(state, std::string(longest, 'A'), std::string(199, 'A') + "B",
                   std::string(200, 'X'));
}
// No match, but the first and last bytes fit everywhere, so every byte goes
// through the prefix table.
void patch_line_table_no_match_4(benchmark::State& state) {
    run_patch_line(state, std::string(longest, 'A'), "AAXA", "XXXX");
}
void patch_line_table_no_match_200(benchmark::State& state) {
    run_patch_line(state, std::string(longest, 'A'),
                   std::string(100, 'A') + "X" + std::string(99, 'A'), std::string(200, 'X'));
}
// AAAA matches at every position of a line of A: BAAA changes a byte at
// each match and leaves the next window matching.
void patch_line_match_everywhere(benchmark::State& state) {
    run_patch_line(state, std::string(longest, 'A'), "AAAA", "BAAA");
}
void patch_line_never_matching(benchmark::State& state) {
    run_patch_line(state, std::string(longest, 'A'), "ZZZZ", "XXXX");
}

// The in-memory platform with the named file read from one string and the
// temporary file's bytes counted, not kept: what is left is the pass's own
// work and one copy of the input, as a read from the page cache makes.
class streaming_platform final : public testing::memory_platform {
public:
    explicit streaming_platform(const std::string& input) : input_(input) {}

    status read(file_handle, byte_span into, size_t& count) override {
        count = std::min(into.size, input_.size() - position_);
        input_.copy(reinterpret_cast<char*>(into.data), count, position_);
        position_ += count;
        return status::ok;
    }
    status write(file_handle, text_view bytes) override {
        written += bytes.size;
        return status::ok;
    }

    size_t written = 0;

private:
    const std::string& input_;
    size_t position_ = 0;
};

// The whole pass over `text`, OLD1 patched to NEW2.
void run_whole_pass(benchmark::State& state, const std::string& text) {
    static pass_files files;
    static pass_storage storage;
    // Named strings: a view of a temporary would outlive it.
    const std::string name = "DATA.TXT";
    const std::string search = "OLD1";
    const std::string replacement = "NEW2";
    for (auto _ : state) {
        streaming_platform system(text);
        system.files[name].bytes = "";
        run_fields fields{view_of(name), view_of(search), view_of(replacement)};
        if (patch_file(system, files, fields, storage) != status::ok ||
            system.written != text.size()) {
            state.SkipWithError("failed");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

std::string repeated(const std::string& part, size_t size) {
    std::string text;
    while (text.size() < size) text += part;
    return text;
}

constexpr size_t pass_size = 64u << 20;

// 80-byte lines, the search text in one line in eight, as in bench/run.
void whole_pass(benchmark::State& state) {
    static std::string text;
    for (int i = 0; text.size() < pass_size; ++i) {
        std::string line = "LINE " + std::to_string(i) + (i % 8 == 0 ? " OLD1 " : " ABCD ");
        text += line + std::string(78 - line.size(), 'X') + "\r\n";
    }
    run_whole_pass(state, text);
}

// Lines of the longest length: most blocks of input end inside a line.
void whole_pass_longest_lines(benchmark::State& state) {
    static const std::string text =
        repeated(std::string(1000, 'A') + "OLD1" + std::string(longest - 1004, 'B') + "\r\n",
                 pass_size);
    run_whole_pass(state, text);
}

// The search text back to back on every line, as in bench/run.
void whole_pass_dense(benchmark::State& state) {
    static const std::string text = repeated(repeated("OLD1", 76) + "XX\r\n", pass_size);
    run_whole_pass(state, text);
}

// Fixed-width records, as in bench/run: the search text in every field.
void whole_pass_records(benchmark::State& state) {
    static std::string text;
    for (uint32_t seed = 16; text.size() < pass_size;) {
        for (int field = 0; field < 16; ++field) {
            seed = seed * 1103515245u + 12345u;
            text += "OLD1" + std::to_string(1000 + (seed >> 16) % 9000);
        }
        text += "\r\n";
    }
    run_whole_pass(state, text);
}

// Dense matches in one line: a search text that cannot overlap itself, and
// one that can (each match of ABA may end where the next starts).
void patch_line_dense_apart(benchmark::State& state) {
    run_patch_line(state, repeated("OLD1", longest).substr(0, longest), "OLD1", "NEW2");
}
void patch_line_dense_overlapping(benchmark::State& state) {
    run_patch_line(state, repeated("AB", longest).substr(0, longest), "ABA", "XYZ");
}

BENCHMARK(patch_line_no_match_4)->UseManualTime();
BENCHMARK(patch_line_no_match_200)->UseManualTime();
BENCHMARK(patch_line_table_no_match_4)->UseManualTime();
BENCHMARK(patch_line_table_no_match_200)->UseManualTime();
BENCHMARK(patch_line_match_everywhere)->UseManualTime();
BENCHMARK(patch_line_never_matching)->UseManualTime();
BENCHMARK(patch_line_dense_apart)->UseManualTime();
BENCHMARK(patch_line_dense_overlapping)->UseManualTime();
BENCHMARK(whole_pass)->Unit(benchmark::kMillisecond);
BENCHMARK(whole_pass_longest_lines)->Unit(benchmark::kMillisecond);
BENCHMARK(whole_pass_dense)->Unit(benchmark::kMillisecond);
BENCHMARK(whole_pass_records)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brimzel

BENCHMARK_MAIN();
