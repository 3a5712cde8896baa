// The row model our own editing view will stand on: mapping a whole text's
// rows at once, finding a row's line, following edits, and breaking the
// first screen of a 10 MiB line.
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "cases.h"
#include "view/row_breaking.h"
#include "view/row_map.h"

namespace {

constexpr int kViewWidth = 20;

// Line lengths as laid-out texts have them, with now and then a line longer
// than the view.
const std::vector<std::size_t>& Lengths(int lines) {
    static std::vector<std::size_t> lengths;
    if (lengths.size() != static_cast<std::size_t>(lines)) {
        std::mt19937 random(5);
        lengths.resize(static_cast<std::size_t>(lines));
        for (std::size_t& length : lengths) {
            length = random() % 50 == 0 ? 20 + random() % 200 : random() % 21;
        }
    }
    return lengths;
}

palvero::RowMap MapOf(int lines) {
    const std::vector<std::size_t>& lengths = Lengths(lines);
    palvero::RowMap map;
    map.Reset(kViewWidth, lines, [&](int i) { return lengths[static_cast<std::size_t>(i)]; });
    return map;
}

void BuildMap(benchmark::State& state, int lines) {
    const std::vector<std::size_t>& lengths = Lengths(lines);
    for (auto _ : state) {
        palvero::RowMap map;
        TimeIteration(state, [&] {
            map.Reset(kViewWidth, lines,
                      [&](int i) { return lengths[static_cast<std::size_t>(i)]; });
        });
        benchmark::DoNotOptimize(map.TotalRows());
    }
}

// A thousand look-ups of random rows, each to its line and back.
void LookUpRows(benchmark::State& state, int lines) {
    const palvero::RowMap map = MapOf(lines);
    std::mt19937_64 random(3);
    for (auto _ : state) {
        std::int64_t sum = 0;
        TimeIteration(state, [&] {
            for (int i = 0; i < 1000; ++i) {
                const auto place = map.PlaceOfRow(static_cast<std::int64_t>(
                    random() % static_cast<std::uint64_t>(map.TotalRows())));
                sum += map.FirstRowOf(place.line) + place.rowInLine;
            }
        });
        benchmark::DoNotOptimize(sum);
    }
}

void ReplaceLines(benchmark::State& state, int lines, int replaced) {
    palvero::RowMap map = MapOf(lines);
    for (auto _ : state) {
        TimeIteration(state, [&] {
            map.ReplaceLines(lines / 4, replaced, replaced,
                             [](int i) { return static_cast<std::size_t>(i % 30); });
        });
        benchmark::DoNotOptimize(map.TotalRows());
    }
}

void ReplaceOneLine(benchmark::State& state, int lines) {
    ReplaceLines(state, lines, 1);
}
void ReplaceMillionLines(benchmark::State& state, int lines) {
    ReplaceLines(state, lines, 1000000);
}

// Fifty rows from the start of a 10 MiB line of words, as its first screen.
void FirstScreenOfHugeLine(benchmark::State& state, int bytes) {
    std::string line(static_cast<std::size_t>(bytes), 'a');
    for (std::size_t i = 6; i < line.size(); i += 7) line[i] = ' ';
    for (auto _ : state) {
        std::size_t start = 0;
        TimeIteration(state, [&] {
            for (int row = 0; row < 50; ++row) {
                start = palvero::NextRowStart(line, start, kViewWidth,
                                              palvero::RowWrap::AtSpacesOrAnywhere);
            }
        });
        benchmark::DoNotOptimize(start);
    }
}

}  // namespace

void RegisterViewCases() {
    for (int lines : {1000000, 2000000}) RegisterCase("RowMapBuild/Palvero", lines, BuildMap);
    // The small ones in microseconds, where milliseconds would show nothing.
    RegisterCase("RowMapLookUp1000/Palvero", 2000000, LookUpRows)->Unit(benchmark::kMicrosecond);
    RegisterCase("RowMapReplaceOne/Palvero", 2000000, ReplaceOneLine)
        ->Unit(benchmark::kMicrosecond);
    RegisterCase("RowMapReplaceMillion/Palvero", 2000000, ReplaceMillionLines);
    RegisterCase("RowsFirstScreen/Palvero", 10 << 20, FirstScreenOfHugeLine)
        ->Unit(benchmark::kMicrosecond);
}
