#include "text/edit_history.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "random_edits.h"
#include "text/memory_editing_area.h"

namespace {

using Area = palvero::MemoryEditingArea;
using History = palvero::EditHistory;
using Lines = std::vector<std::string>;

History::Selection At(int line, int column) {
    return {{line, column}, {line, column}};
}

// Sequences of steps, each a run of edits through every member that changes
// lines: undoing every step gives back each earlier text in turn, down to the
// first, with the selection each step began with; redoing them all gives
// each later text again, up to the last, with the selection each ended with.
TEST(EditHistory, UndoAndRedoWalkBackAndForthThroughEveryText) {
    using Edit = std::function<void(Area&)>;
    struct Row {
        const char* name;
        Lines start;
        // Each inner list is one step.
        std::vector<std::vector<Edit>> steps;
    };
    const Edit typeX = [](Area& a) {
        a.ReplaceLines(0, 1, Lines{"x" + std::string(a.Strings(0))});
    };
    const Edit newLine = [](Area& a) { a.ReplaceLines(1, 1, Lines{"b", ""}); };
    const Row rows[] = {
        {"keys one by one", {"a", "b"}, {{typeX}, {typeX}, {newLine}}},
        {"a key with its layout",
         {"a", "b", "c"},
         {{[](Area& a) { a.Insert(1, "-----"); }, typeX, [](Area& a) { a.Delete(3); }}}},
        {"lines added behind a last line without a break",
         {"a"},
         {{[](Area& a) { a.Add("b"); }}, {[](Area& a) { a.Add("c"); }, typeX}}},
        {"the last line's characters deleted", {"a", "b"}, {{[](Area& a) { a.Delete(1); }}}},
        {"a whole text repaired",
         {"a", "b", "c"},
         {{[](Area& a) {
              a.ReplaceLines(0, 3, Lines{"x", "y"});
          }},
          {typeX}}},
        {"cleared and typed again", {"a", "b", ""}, {{[](Area& a) { a.Clear(); }}, {[](Area& a) {
                                                         a.Add("n");
                                                     }}}},
        {"lines removed down to one", {"a", "b", "c"}, {{[](Area& a) {
             a.ReplaceLines(0, 3, Lines{});
         }}}},
        {"a new text set", {"a"}, {{[](Area& a) {
             a.SetAllLines(Lines{"p", "q", ""});
         }}}},
        {"an empty text", {}, {{typeX}, {[](Area& a) { a.Add("z"); }}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Area area;
        area.SetAllLines(row.start);
        History history(area);
        std::vector<Lines> texts{area.AllLines()};
        for (std::size_t i = 0; i < row.steps.size(); ++i) {
            const int step = static_cast<int>(i);
            history.BeginStep(At(step, 0));
            for (const Edit& edit : row.steps[i]) edit(area);
            history.EndStep(At(step, 1));
            texts.push_back(area.AllLines());
        }
        ASSERT_EQ(history.UndoSteps(), row.steps.size());
        for (int step = static_cast<int>(row.steps.size()) - 1; step >= 0; --step) {
            EXPECT_EQ(history.Undo(), At(step, 0));
            EXPECT_EQ(area.AllLines(), texts[static_cast<std::size_t>(step)]) << "undo " << step;
        }
        EXPECT_FALSE(history.Undo());
        for (std::size_t step = 0; step < row.steps.size(); ++step) {
            EXPECT_EQ(history.Redo(), At(static_cast<int>(step), 1));
            EXPECT_EQ(area.AllLines(), texts[step + 1]) << "redo " << step;
        }
        EXPECT_FALSE(history.Redo());
    }
}

// Steps inside a step join it; a step that changed nothing is none and
// leaves the redo steps; a new step drops them; edits outside any step are
// steps of their own, shown with the area's caret; Forget forgets.
TEST(EditHistory, StepsAsTheOperatorMakesThem) {
    Area area;
    area.SetAllLines(Lines{"ab", "cd"});
    History history(area);
    history.BeginStep(At(0, 0));
    area.Insert(0, "x");
    history.BeginStep(At(9, 9));
    area.Insert(0, "y");
    history.EndStep(At(9, 9));
    EXPECT_FALSE(history.CanUndo());  // not while the step is open
    history.EndStep(At(1, 0));
    EXPECT_EQ(history.UndoSteps(), 1u);

    history.Undo();
    EXPECT_EQ(area.AllLines(), (Lines{"ab", "cd"}));
    history.BeginStep(At(0, 0));
    area.SetSelStart(1);
    history.EndStep(At(0, 1));
    EXPECT_TRUE(history.CanRedo());

    area.SetSelStart(4);  // line 1, column 0
    area.Delete(0);
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(area.AllLines(), (Lines{"cd"}));
    EXPECT_EQ(history.Undo(), At(1, 0));
    EXPECT_EQ(area.AllLines(), (Lines{"ab", "cd"}));
    EXPECT_EQ(history.Redo(), At(0, 0));

    history.Forget();
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.HeldBytes(), 0u);

    // A new text put in unrecorded: no copy of the old one, nothing to undo,
    // and what comes after it is recorded again.
    area.Insert(0, "old");
    history.RunUnrecorded([&] { area.SetAllLines(Lines{"new"}); });
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.HeldBytes(), 0u);
    area.Add("x");
    EXPECT_EQ(history.Undo(), At(0, 0));
    EXPECT_EQ(area.AllLines(), Lines{"new"});
}

// Thousands of random edits, whole texts and garbage collections among them,
// in steps of one to four: all undone give the first text, all redone the
// last.
TEST(EditHistory, RandomEditsUndoneAndRedone) {
    RandomEdits edits(3131);
    Area area;
    area.SetAllLines(edits.Lines(0, 20));
    History history(area);
    const Lines first = area.AllLines();
    for (int step = 0; step < 3000; ++step) {
        history.BeginStep(At(0, 0));
        const int count = edits.Pick(1, 4);
        for (int i = 0; i < count; ++i) edits.Apply(area);
        history.EndStep(At(0, 0));
    }
    const Lines last = area.AllLines();
    while (history.Undo()) {
    }
    EXPECT_EQ(area.AllLines(), first);
    while (history.Redo()) {
    }
    EXPECT_EQ(area.AllLines(), last);
}

// At a million lines a key holds only what it changed, and so does taking it
// back and forth: nothing else of the text is copied. A repair of every line
// holds the lines it replaced.
TEST(EditHistory, HoldsOnlyWhatChanged) {
    Area area;
    area.SetAllLines(Lines(1'000'000, "0123456789"));
    History history(area);
    history.BeginStep(At(500'000, 0));
    area.ReplaceLines(500'000, 1, Lines{"01234x56789"});
    history.EndStep(At(500'000, 6));
    EXPECT_EQ(history.HeldBytes(), 0u);
    history.Undo();
    EXPECT_EQ(history.HeldBytes(), 1u);
    EXPECT_EQ(area.Strings(500'000), "0123456789");
    history.Redo();
    EXPECT_EQ(history.HeldBytes(), 0u);
    EXPECT_EQ(area.Strings(500'000), "01234x56789");

    history.BeginStep(At(0, 0));
    area.ReplaceLines(0, area.AllLinesCount(), Lines(1'000'000, "abc"));
    history.EndStep(At(0, 0));
    EXPECT_EQ(history.HeldBytes(), 999'999u * 10u + 11u);
    history.Undo();
    EXPECT_EQ(area.Strings(500'000), "01234x56789");
    EXPECT_EQ(area.Strings(0), "0123456789");
}

// Thirty keys typed and deleted in the middle of a 1 MiB line, each a step,
// hold a few bytes each; all undone give the line back, all redone the last
// one.
TEST(EditHistory, KeysInALongLineHoldNoCopyOfIt) {
    Area area;
    const std::string huge(1 << 20, 'a');
    area.SetAllLines(Lines{"x", huge, "y"});
    History history(area);
    std::string line = huge;
    for (int key = 0; key < 30; ++key) {
        history.BeginStep(At(1, 0));
        const std::size_t at = 500'000 + static_cast<std::size_t>(key) * 7;
        if (key % 3 == 2) {
            line.erase(at, 2);
        } else {
            line.insert(at, key % 2 == 0 ? "b" : "cd");
        }
        area.ReplaceLines(1, 1, Lines{line});
        history.EndStep(At(1, 0));
    }
    EXPECT_LT(history.HeldBytes(), 60u);
    while (history.Undo()) {
    }
    EXPECT_EQ(area.AllLines(), (Lines{"x", huge, "y"}));
    EXPECT_LT(history.HeldBytes(), 60u);
    while (history.Redo()) {
    }
    EXPECT_EQ(area.Strings(1), line);
}

}  // namespace
