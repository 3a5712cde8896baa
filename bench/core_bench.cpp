// The formatting repair in the core, on a text in which every line needs
// work, beside `fold -s -w 21` re-wrapping the same bytes and beside a bare
// copy of them. Finding and going to a page in the core, on a laid-out text.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <memory>

#include "bench_support.h"
#include "bench_texts.h"
#include "cases.h"
#include "pages/page_geometry.h"
#include "pages/page_layout.h"
#include "pages/page_navigation.h"
#include "recovery/recovery_journal.h"
#include "recovery/recovery_replay.h"
#include "search/text_search.h"
#include "text/memory_editing_area.h"
#include "text/text_fingerprint.h"

extern char** environ;

namespace {

// Building the lines and freeing them are timed with the repair: fold, its
// baseline, pays for reading and writing its bytes too.
void RepairInCore(benchmark::State& state, int lines) {
    const std::vector<std::string>& text = CachedUnwrapped(lines);
    for (auto _ : state) {
        int count = 0;
        TimeIteration(state, [&] {
            auto area = std::make_unique<palvero::MemoryEditingArea>();
            area->SetAllLines(text);
            bool repairInProgress = false;
            palvero::RepairFormatting(*area, repairInProgress);
            count = area->Count();
        });
        benchmark::DoNotOptimize(count);
    }
}

// The floor under any repair: one copy of the text's bytes into memory of
// its own, allocated and freed.
void CopySameBytes(benchmark::State& state, int lines) {
    const std::string bytes = JoinWithLineFeeds(CachedUnwrapped(lines));
    for (auto _ : state) {
        TimeIteration(state, [&] {
            std::string copy = bytes;
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
        });
    }
}

// What telling unsaved work costs: the text's fingerprint, worked out at
// every open, save and leaving (never on a key).
void FingerprintText(benchmark::State& state, int lines) {
    const std::vector<std::string>& text = CachedUnwrapped(lines);
    for (auto _ : state) {
        palvero::TextFingerprint fingerprint;
        TimeIteration(state, [&] { fingerprint = palvero::FingerprintOf(text); });
        benchmark::DoNotOptimize(fingerprint);
    }
}

// Runs fold with the file as its input and its output thrown away; the time
// includes starting the process, under a millisecond.
void Fold(const std::string& input) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char fold[] = "fold";
    char wordBoundaries[] = "-s";
    char width[] = "-w";
    char twentyOne[] = "21";
    char* argv[] = {fold, wordBoundaries, width, twentyOne, nullptr};
    pid_t child = 0;
    const int failed = posix_spawnp(&child, "fold", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (failed != 0 || waitpid(child, &status, 0) < 0 || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        throw std::runtime_error("fold failed");
    }
}

void FoldSameBytes(benchmark::State& state, int lines) {
    const std::string input = ScratchFolder() + "/unwrapped-" + std::to_string(lines) + ".txt";
    WriteFileBytes(input, JoinWithLineFeeds(CachedUnwrapped(lines)));
    for (auto _ : state) TimeIteration(state, [&] { Fold(input); });
}

// Cases of their own, with no baseline yet.
constexpr char kFindNoMatch[] = "FindNoMatch/Palvero";
constexpr char kFindAtTheEnd[] = "FindAtTheEnd/Palvero";
constexpr char kGoToLastPage[] = "GoToLastPage/Palvero";

// Nowhere in the text, though "zielony" and "g\xF3ra" are: near misses all over,
// and a space, so every line's end is a candidate too.
const std::string kSought = "zielona g\xF3ra";

// An edit at the top of the text before each timed call, as a key there
// would make it: the area then works out the offsets of the lines again.
void EditFirstLine(palvero::MemoryEditingArea& area) {
    area.ReplaceLines(0, 1, {std::string(area.Strings(0))});
}

// The worst case: no match anywhere, so the whole text is read.
void FindNoMatch(benchmark::State& state, int lines) {
    palvero::MemoryEditingArea area;
    area.SetAllLines(CachedLaidOut(lines));
    for (auto _ : state) {
        EditFirstLine(area);
        bool found = true;
        TimeIteration(state, [&] {
            found = palvero::FindTextFromOffset(area, kSought, 0, palvero::SearchDirection::Forward)
                        .has_value();
        });
        if (found) state.SkipWithError("the absent pattern was found");
    }
}

// The one match is on the last line, in capitals, the caret at the start.
void FindAtTheEnd(benchmark::State& state, int lines) {
    palvero::MemoryEditingArea area;
    area.SetAllLines(CachedLaidOut(lines));
    const int last = area.AllLinesCount() - 1;
    area.ReplaceLines(last, 1, {"ZIELONA G\xD3RA"});
    for (auto _ : state) {
        EditFirstLine(area);
        int start = 0;
        TimeIteration(state, [&] {
            const auto match =
                palvero::FindTextFromOffset(area, kSought, 0, palvero::SearchDirection::Forward);
            start = match ? match->startOffset : -1;
        });
        if (start != area.LineIndex(last)) state.SkipWithError("the match was not found");
    }
}

// The farthest page right after an edit at the top, so that the offsets of
// all lines in front of it are worked out again.
void GoToLastPage(benchmark::State& state, int lines) {
    palvero::MemoryEditingArea area;
    area.SetAllLines(CachedLaidOut(lines));
    for (auto _ : state) {
        EditFirstLine(area);
        int offset = 0;
        TimeIteration(
            state, [&] { offset = palvero::PageStartOffset(area, palvero::LastPageIndex(area)); });
        benchmark::DoNotOptimize(offset);
    }
}

// A key typed on the last line of a laid-out text, the edit the window's
// mirror makes for it, with the recovery journal observing the area (its
// base already written) or no observer at all. A thousand keys are timed
// together: one key is too short for the clock. Every 40 keys the line is
// put back, and the journal's records are taken as the writer would take
// them every 2 seconds.
void KeyWithJournal(benchmark::State& state, int lines, bool journalOn) {
    palvero::MemoryEditingArea area;
    area.SetAllLines(CachedLaidOut(lines));
    palvero::RecoveryJournal journal({1, 1, "bench"});
    if (journalOn) area.SetObserver(&journal);
    const int last = area.AllLinesCount() - 1;
    const std::string original(area.Strings(last));
    area.ReplaceLines(last, 1, std::vector<std::string>{original});
    std::string line = original;
    std::vector<std::string> one(1);
    constexpr int kKeys = 1000;
    for (auto _ : state) {
        TimeIteration(state, [&] {
            for (int key = 0; key < kKeys; ++key) {
                if (key % 40 == 0) line = original;
                line += static_cast<char>('a' + key % 26);
                one[0] = line;
                area.ReplaceLines(last, 1, one);
            }
        });
        palvero::RecoveryBatch taken = journal.TakePending();
        benchmark::DoNotOptimize(taken);
    }
    state.counters["ns_per_key"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kKeys,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    area.SetObserver(nullptr);
}

void KeyJournalOn(benchmark::State& state, int lines) {
    KeyWithJournal(state, lines, true);
}

void KeyJournalOff(benchmark::State& state, int lines) {
    KeyWithJournal(state, lines, false);
}

// The first change after opening or saving writes the journal's base, a copy
// of all lines: the key and the base together.
void KeyWritingTheBase(benchmark::State& state, int lines) {
    palvero::MemoryEditingArea area;
    area.SetAllLines(CachedLaidOut(lines));
    palvero::RecoveryJournal journal({1, 1, "bench"});
    area.SetObserver(&journal);
    const int last = area.AllLinesCount() - 1;
    const std::vector<std::string> key{std::string(area.Strings(last)) + "a"};
    for (auto _ : state) {
        journal.Reset();
        TimeIteration(state, [&] { area.ReplaceLines(last, 1, key); });
        benchmark::DoNotOptimize(journal.BaseBytes());
    }
    area.SetObserver(nullptr);
}

// Recovery at start: a journal of a base and a thousand edits spread over
// the text, replayed.
void ReplayJournal(benchmark::State& state, int lines) {
    palvero::MemoryEditingArea area;
    area.SetAllLines(CachedLaidOut(lines));
    palvero::RecoveryJournal journal({1, 1, "bench"});
    area.SetObserver(&journal);
    std::string bytes;
    for (int edit = 0; edit < 1000; ++edit) {
        const int line = static_cast<int>((static_cast<long long>(edit) * 7919) % lines);
        area.ReplaceLines(line, 1, std::vector<std::string>{"edit " + std::to_string(edit)});
        for (const std::string& chunk : journal.TakePending().chunks) bytes += chunk;
    }
    area.SetObserver(nullptr);
    for (auto _ : state) {
        std::size_t count = 0;
        TimeIteration(state, [&] { count = palvero::ReplayJournal(bytes).lines.size(); });
        benchmark::DoNotOptimize(count);
    }
}

}  // namespace

void RegisterCoreCases(int lines) {
    // Not in bench/run's table yet: run with --benchmark_filter=Recovery.
    RegisterCase("RecoveryKey/JournalOn", lines, KeyJournalOn);
    RegisterCase("RecoveryKey/JournalOff", lines, KeyJournalOff);
    RegisterCase("RecoveryBase/Key", lines, KeyWritingTheBase);
    RegisterCase("RecoveryReplay/Journal", lines, ReplayJournal);
    RegisterCase(kRepairCore, lines, RepairInCore);
    RegisterCase(kFold, lines, FoldSameBytes);
    RegisterCase(kCopy, lines, CopySameBytes);
    RegisterCase(kFingerprint, lines, FingerprintText);
    if (lines >= 100000) {
        RegisterCase(kFindNoMatch, lines, FindNoMatch);
        RegisterCase(kFindAtTheEnd, lines, FindAtTheEnd);
        RegisterCase(kGoToLastPage, lines, GoToLastPage);
    }
}
