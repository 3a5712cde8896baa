// Finding the next match and going to a page in the main window, as the
// operator does them (F3, OK of "Przejdź do strony"), until painted; beside
// the bare widget's own find, and beside one frame.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <map>

#include "bench_support.h"
#include "bench_texts.h"
#include "cases.h"
#include "go_to_page_dialog.h"
#include "main_window.h"
#include "page_document.h"
#include "pages/page_geometry.h"
#include "text_conversion.h"
#include "widget_editing_area.h"
#include "window_support.h"

namespace {

// Nowhere in the text but on its last line, in capitals, though "zielony"
// and "g\xF3ra" are all over it: near misses everywhere, and a space, so
// every line's end is a candidate too.
const std::string kSoughtWords = "zielona g\xF3ra";
const std::string kLastLine = "ZIELONA G\xD3RA";

// The laid-out text with the match as its last line.
const std::vector<std::string>& TextWithMatchAtTheEnd(int lines) {
    static std::map<int, std::vector<std::string>> texts;
    auto& text = texts[lines];
    if (text.empty()) {
        text = CachedLaidOut(lines);
        text.back() = kLastLine;
    }
    return text;
}

// Delivers what is pending once: the paint of the match, and no more. The
// spelling marks of the place the view moved to come after it, in slices
// while the program is idle, and are not waited for.
void ShowNow() {
    QApplication::processEvents();
}

std::string TextId(int lines) {
    return "match-at-the-end" + std::to_string(lines);
}

void FindInWindow(benchmark::State& state, int lines) {
    ShowInWindow(TextId(lines), TextWithMatchAtTheEnd(lines));
    WindowEditingArea& area = BenchWindow()->document().Area();
    BenchWindow()
        ->findChild<QLineEdit*>(QStringLiteral("findField"))
        ->setText(FromWindows1250(kSoughtWords));
    const int expected = area.LineIndex(area.AllLinesCount() - 1);
    const auto find = [&](auto&& timed) {
        area.SetSelStart(0);
        Settle();
        timed([&] {
            BenchWindow()->findNext();
            ShowNow();
        });
        Settle();
        return area.SelStart() == expected;
    };
    WarmUp(find);
    for (auto _ : state) {
        if (!find([&](auto&& work) { TimeIteration(state, work); })) {
            state.SkipWithError("the match was not found");
            break;
        }
    }
    area.SetSelStart(0);
}

void FindInBare(benchmark::State& state, int lines) {
    ShowInBare(TextId(lines), TextWithMatchAtTheEnd(lines));
    QPlainTextEdit* bare = BareWidget();
    const QString sought = FromWindows1250(kSoughtWords);
    const int expected = bare->document()->lastBlock().position();
    const auto find = [&](auto&& timed) {
        bare->moveCursor(QTextCursor::Start);
        Settle();
        timed([&] {
            bare->find(sought);
            ShowNow();
        });
        Settle();
        return bare->textCursor().selectionStart() == expected;
    };
    WarmUp(find);
    for (auto _ : state) {
        if (!find([&](auto&& work) { TimeIteration(state, work); })) {
            state.SkipWithError("the match was not found");
            break;
        }
    }
    bare->moveCursor(QTextCursor::Start);
}

// OK of "Przejdź do strony" with the last page typed, each time after an
// edit at the top of the text, so that the offsets of every line in front
// of the page are worked out again.
void GoToPageInWindow(benchmark::State& state, int lines) {
    const std::vector<std::string>& text = CachedLaidOut(lines);
    ShowInWindow("laid-out" + std::to_string(lines), text);
    WindowEditingArea& area = BenchWindow()->document().Area();
    auto* dialog = BenchWindow()->findChild<GoToPageDialog*>();
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("pageField"));
    const int last = BenchWindow()->document().LastPageToGoTo();
    const auto go = [&](auto&& timed) {
        area.SetSelStart(0);
        area.ReplaceLines(0, 1, std::vector<std::string>{text[0]});
        BenchWindow()->askForPage();
        field->setText(QString::number(last));
        Settle();
        timed([&] {
            dialog->accept();
            ShowNow();
        });
        Settle();
        return area.SelStart() == area.LineIndex(last * palvero::LinesPerPage);
    };
    WarmUp(go);
    for (auto _ : state) {
        if (!go([&](auto&& work) { TimeIteration(state, work); })) {
            state.SkipWithError("the caret did not reach the page");
            break;
        }
    }
    // The edits at the top left the text as it was, but not its undo history.
    ForgetWindowText();
}

// One frame at 60 Hz, the time a step of the operator's may take to feel
// immediate.
void FrameBudget(benchmark::State& state, int) {
    for (auto _ : state) state.SetIterationTime(0.016);
}

}  // namespace

void RegisterFindCases(int lines) {
    if (lines < 100000) return;
    RegisterCase(kFindPalvero, lines, FindInWindow);
    RegisterCase(kFindBare, lines, FindInBare);
    RegisterCase(kGoToPagePalvero, lines, GoToPageInWindow);
    RegisterCase(kFrameBudget, lines, FrameBudget);
}
