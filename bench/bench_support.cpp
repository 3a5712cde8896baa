/*
 * Gives the benchmark cases their text sizes, a scratch folder, file writing and registration. The
 * folder is made on first request and lives until the process exits, while failures to create it
 * or to write a file end in an exception.
 */
#include "bench_support.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

const std::vector<int>& TextSizes() {
    static const std::vector<int> sizes = {1000, 10000, 100000, 1000000};
    return sizes;
}

namespace {

struct Scratch {
    Scratch() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "palvero-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the pattern then holds the real path.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder");
        path = pattern;
    }
    ~Scratch() {
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

}  // namespace

const std::string& ScratchFolder() {
    static const Scratch scratch;
    return scratch.path;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + path);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; it also flushes, so
    // its own failure counts.
    if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write " + path);
}

benchmark::internal::Benchmark* RegisterCase(const std::string& name, int lines,
                                             void (*run)(benchmark::State&, int)) {
    return benchmark::RegisterBenchmark(
               (name + "/" + std::to_string(lines)).c_str(),
               [run, lines](benchmark::State& state) { run(state, lines); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
