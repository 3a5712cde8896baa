#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

// The sizes every case runs at, in lines of text.
const std::vector<int>& TextSizes();

// Times one call for a benchmark that uses manual time, so that the set-up
// around it (restoring the text between iterations) is not counted.
template <typename Work>
void TimeIteration(benchmark::State& state, Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
}

// Runs a few untimed rounds of a key case first, the same number for ours and
// the bare widget: the first keys in a process pay for what is done once
// (glyphs, caches, memory the process has not touched yet), which would
// otherwise fall on whichever case happens to run first. `key` takes the
// function that runs its timed part.
template <typename Key>
void WarmUp(Key&& key) {
    for (int i = 0; i < 5; ++i) key([](auto&& work) { work(); });
}

// A scratch folder for the files the benchmarks write, removed at exit.
const std::string& ScratchFolder();
void WriteFileBytes(const std::string& path, const std::string& bytes);

// Registers one case at one size as "<name>/<lines>", timed manually.
benchmark::internal::Benchmark* RegisterCase(const std::string& name, int lines,
                                             void (*run)(benchmark::State&, int));
