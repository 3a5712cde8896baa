// The recovery journal from the edit to the replay: random edits of an
// editing area observed by a journal, names, resets, and hand-overs of what
// is pending to a file, which a fresh batch replaces and any other batch is
// appended to. After every hand-over the whole file replays to the area as
// it is, and every cut of an append (the program killed in the middle of
// the write) replays to a text the area really held since the file began,
// under a name it really had.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fuzz_checks.h"
#include "recovery/recovery_journal.h"
#include "recovery/recovery_replay.h"
#include "text/memory_editing_area.h"

namespace {

using Lines = std::vector<std::string>;

Lines Replayed(const std::string& bytes, std::string& name, const char* what) {
    palvero::RecoveredText text = palvero::ReplayJournal(bytes);
    if (!text.ok()) fuzz::Fail(what, "the journal was refused");
    name = text.name;
    return Lines(text.lines.begin(), text.lines.end());
}

// What the file may come back as: every text and name since it began.
struct Seen {
    std::set<Lines> texts;
    std::set<std::string> names;
};

std::string Line(FuzzedDataProvider& input) {
    return input.ConsumeRandomLengthString(10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    palvero::RecoveryJournal journal({1234, 5678, "boot"});
    palvero::MemoryEditingArea area;
    area.SetObserver(&journal);
    std::string name;
    std::string file;
    Seen seen;
    // The texts and names since the last hand-over: a fresh file can start
    // from any of them.
    Seen sinceHandOver;
    const auto note = [&] {
        sinceHandOver.texts.insert(area.AllLines());
        sinceHandOver.names.insert(name);
    };

    for (int step = 0; step < 64 && input.remaining_bytes() > 0; ++step) {
        const int pick = input.ConsumeIntegralInRange(0, 15);
        if (pick <= 8) {
            // Lines replaced, as typing, wrapping and pasting do; mostly near
            // the last edit, so that the journal joins them.
            const int all = area.AllLinesCount();
            const int first = input.ConsumeIntegralInRange(0, all);
            const int removed = input.ConsumeIntegralInRange(0, std::min(all - first, 3));
            Lines lines(input.ConsumeIntegralInRange(0, 3));
            for (std::string& line : lines) line = Line(input);
            if (all - removed + static_cast<int>(lines.size()) == 0) lines.emplace_back();
            area.ReplaceLines(first, removed, lines);
            note();
        } else if (pick == 9) {
            Lines lines(input.ConsumeIntegralInRange(0, 12));
            for (std::string& line : lines) line = Line(input);
            area.SetAllLines(lines);
            note();
        } else if (pick == 10) {
            name = Line(input);
            journal.SetName(name);
            note();
        } else if (pick == 11) {
            // Saved or opened: the copy starts afresh with the next change.
            journal.Reset();
        } else {
            palvero::RecoveryBatch batch = journal.TakePending();
            if (batch.empty()) continue;
            std::string appended;
            for (const std::string& chunk : batch.chunks) appended += chunk;
            if (batch.fresh) {
                // Put in place whole: never seen cut.
                file = appended;
                seen = sinceHandOver;
            } else {
                fuzz::Check(!file.empty(), "an append follows a fresh batch");
                seen.texts.insert(sinceHandOver.texts.begin(), sinceHandOver.texts.end());
                seen.names.insert(sinceHandOver.names.begin(), sinceHandOver.names.end());
                // Every cut of the append; long ones at a stride.
                const std::size_t stride = std::max<std::size_t>(1, appended.size() / 128);
                for (std::size_t cut = 0; cut < appended.size(); cut += stride) {
                    std::string cutName;
                    const Lines text =
                        Replayed(file + appended.substr(0, cut), cutName, "a cut file replays");
                    if (seen.texts.count(text) == 0) {
                        fuzz::Fail("a cut file replays to a text the area held",
                                   "cut at " + std::to_string(cut) + " of " +
                                       std::to_string(appended.size()) + "\n" +
                                       fuzz::Printable(text));
                    }
                    fuzz::Check(seen.names.count(cutName) == 1,
                                "a cut file replays to a name the text had",
                                fuzz::Printable(cutName));
                }
                file += appended;
            }
            sinceHandOver = {};
            note();
            if (!journal.Started()) continue;
            std::string replayedName;
            const Lines text = Replayed(file, replayedName, "the whole file replays");
            if (text != area.AllLines()) {
                fuzz::Fail(
                    "the whole file replays to the area",
                    "area\n" + fuzz::Printable(area.AllLines()) + "file\n" + fuzz::Printable(text));
            }
            fuzz::Check(replayedName == name, "the whole file replays to the name",
                        fuzz::Printable(replayedName) + " / " + fuzz::Printable(name));
        }
    }
    return 0;
}
