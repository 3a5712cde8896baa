// The row model our own editing view stands on: mapping a whole text's rows
// at once, finding a row's line, following edits, and breaking the first
// screen of a 10 MiB line. Then the view itself: showing a text and painting
// its first screen, and Page Down with its paint, beside the window's widget.
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "bench_texts.h"
#include "cases.h"
#include "page_view.h"
#include "text/memory_editing_area.h"
#include "view/row_breaking.h"
#include "view/row_map.h"
#include "window_fonts.h"
#include "window_support.h"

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

// The view as the window's editing area is: its font and designed size.
PageView* View() {
    static PageView* view = [] {
        auto* shown = new PageView;
        shown->setFont(EditingAreaFont());
        shown->resize(561, 409);
        shown->show();
        QApplication::processEvents();
        return shown;
    }();
    return view;
}

// A laid-out text of `lines` lines in a line store of its own.
palvero::MemoryEditingArea& StoreOf(int lines) {
    static palvero::MemoryEditingArea area;
    static int held = -1;
    if (held != lines) {
        View()->SetArea(nullptr);
        area.SetAllLines(CachedLaidOut(lines));
        held = lines;
    }
    return area;
}

// A text the store already holds shown from its start, its first screen
// painted.
void OpenInView(benchmark::State& state, int lines) {
    palvero::MemoryEditingArea& area = StoreOf(lines);
    PageView* view = View();
    for (auto _ : state) {
        view->SetArea(nullptr);
        TimeIteration(state, [&] {
            view->SetArea(&area);
            view->viewport()->repaint();
        });
        if (view->verticalScrollBar()->maximum() < lines / 2) state.SkipWithError("not shown");
    }
}

void PressPageDown(QWidget* widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Page Down from the middle of the text, the new screen painted.
void PageDownInView(benchmark::State& state, int lines) {
    palvero::MemoryEditingArea& area = StoreOf(lines);
    PageView* view = View();
    view->SetArea(&area);
    view->SetCaret({lines / 2, 0});
    view->viewport()->repaint();
    for (auto _ : state) {
        const std::int64_t top = view->TopRow();
        TimeIteration(state, [&] {
            PressPageDown(view);
            view->viewport()->repaint();
        });
        if (view->TopRow() <= top) state.SkipWithError("the view did not scroll");
    }
}

void PageDownInBare(benchmark::State& state, int lines) {
    ShowInBare("laid-out" + std::to_string(lines), CachedLaidOut(lines));
    QPlainTextEdit* bare = BareWidget();
    QTextCursor cursor(bare->document()->findBlockByNumber(lines / 2));
    bare->setTextCursor(cursor);
    Settle();
    for (auto _ : state) {
        const int top = bare->verticalScrollBar()->value();
        TimeIteration(state, [&] {
            PressPageDown(bare);
            bare->viewport()->repaint();
        });
        if (bare->verticalScrollBar()->value() <= top) state.SkipWithError("it did not scroll");
    }
}

// A burst of fifty keys typed at the text's end, each painted, until the
// view has nothing left to do, as an operator types; the keys are undone
// afterwards, untimed, so every round types into the same text.
void TypeBurstInView(benchmark::State& state, int lines) {
    constexpr int kKeys = 50;
    palvero::MemoryEditingArea& area = StoreOf(lines);
    PageView* view = View();
    view->SetArea(&area);
    for (auto _ : state) {
        const int last = area.AllLinesCount() - 1;
        const std::size_t before = area.Strings(last).size();
        view->SetCaret({last, static_cast<int>(before)});
        view->viewport()->repaint();
        TimeIteration(state, [&] {
            for (int i = 0; i < kKeys; ++i) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                QApplication::sendEvent(view, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier,
                                  QStringLiteral("a"));
                QApplication::sendEvent(view, &release);
                view->viewport()->repaint();
            }
            QApplication::processEvents();
        });
        if (area.Strings(last).size() != before + kKeys) {
            state.SkipWithError("the keys did not go in");
        }
        for (int i = 0; i < kKeys; ++i) view->undoStep();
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
    // Each at a million lines; a hundred Page Downs stay far from the end.
    RegisterCase("ViewOpen/Palvero", 1000000, OpenInView)->Iterations(10);
    RegisterCase("ViewPageDown/Palvero", 1000000, PageDownInView)
        ->Iterations(100)
        ->Unit(benchmark::kMicrosecond);
    // The same burst at a thousand and a million lines: a key's cost should
    // not grow with the text.
    for (int lines : {1000, 1000000}) {
        RegisterCase("ViewTypeBurst/Palvero", lines, TypeBurstInView)->Iterations(20);
    }
    RegisterCase("ViewPageDown/BareWidget", 1000000, PageDownInBare)
        ->Iterations(100)
        ->Unit(benchmark::kMicrosecond);
}
