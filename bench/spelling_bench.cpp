// What the spelling check costs: a key at the end of a huge text and opening
// a page text file, each with the check attached (the system's Polish
// dictionary) and detached, in the same process. The check's idle slices
// run inside the timed part, so the deferred work is counted.
#include <QApplication>
#include <QTextDocument>

#include "bench_support.h"
#include "bench_texts.h"
#include "cases.h"
#include "main_window.h"
#include "page_document.h"
#include "page_view.h"
#include "pages/page_geometry.h"
#include "view_spelling_marks.h"
#include "widget_editing_area.h"
#include "window_fonts.h"
#include "window_support.h"

namespace {

// Attaches the check (waiting for its dictionary) or detaches it; false
// when the check cannot be attached.
bool UseCheck(bool attached) {
    EnsureWindows();
    if (!attached) {
        ViewSpellingMarks::Detach(BenchTextEdit());
        return true;
    }
    if (!ViewSpellingMarks::Of(BenchTextEdit())) new ViewSpellingMarks(BenchTextEdit());
    // The dictionary loads on the first idle moment the editor holds text.
    if (BenchWindow()->document().Area().Store().TextLength() == 0) ShowInWindow("short", {"ala"});
    for (int i = 0; i < 3 && !ViewSpellingMarks::Of(BenchTextEdit())->Checker(); ++i) Settle();
    return ViewSpellingMarks::Of(BenchTextEdit())->Checker() != nullptr;
}

void KeyAtTheEnd(benchmark::State& state, int lines, bool attached) {
    const std::vector<std::string>& text = CachedLaidOut(lines);
    ShowInWindow("laid-out" + std::to_string(lines), text);
    if (!UseCheck(attached)) {
        state.SkipWithError("no dictionary in /usr/share/hunspell (hunspell-pl)");
        return;
    }
    WindowEditingArea& area = BenchWindow()->document().Area();
    BenchTextEdit()->ForgetHistory();
    const int count = area.Count();
    const auto key = [&](auto&& timed) {
        area.SetSelStart(area.Store().TextLength());
        BenchWindow()->document().SetLastCaretPage(palvero::PageOfLine(lines - 1));
        Settle();
        timed([&] {
            PressAndRelease(BenchTextEdit(), u'a');
            Settle();
        });
        const bool done = area.Count() == count && area.Strings(count - 1).back() == 'a';
        BenchTextEdit()->undoStep();
        return done;
    };
    WarmUp(key);
    for (auto _ : state) {
        if (!key([&](auto&& work) { TimeIteration(state, work); })) {
            state.SkipWithError("the key did not do the case's work");
            break;
        }
    }
    if (area.Store().AllLines() != text) {
        ForgetWindowText();
        state.SkipWithError("the text did not come back");
    }
    UseCheck(true);
}

void OpenPageFile(benchmark::State& state, int lines, bool attached) {
    const QString path = QString::fromStdString(PageFileOf(lines));
    if (!UseCheck(attached)) {
        state.SkipWithError("no dictionary in /usr/share/hunspell (hunspell-pl)");
        return;
    }
    const auto open = [&](auto&& timed) {
        WindowDialogs().fileName = path;
        WindowDialogs().lastError.clear();
        timed([&] {
            BenchWindow()->openText();
            Settle();
        });
        return WindowDialogs().lastError.isEmpty() &&
               BenchWindow()->document().Area().Count() == lines;
    };
    // One untimed open first, so that each timed open, with the check or
    // without, replaces a text of the same size: which case runs first in
    // the process then makes no difference.
    if (!open([](auto&& work) { work(); })) {
        state.SkipWithError("the file did not open");
        return;
    }
    for (auto _ : state) {
        if (!open([&](auto&& work) { TimeIteration(state, work); })) {
            state.SkipWithError("the file did not open");
        }
    }
    ForgetWindowText();
    UseCheck(true);
}

}  // namespace

void RegisterSpellingCases(int lines) {
    // As for the window's own keys: a fixed number, the undo between them
    // costing more than the key. The detached cases run first in the
    // process: were the first case favoured, the check would not be.
    const int keys = lines <= 10000 ? 1000 : 300;
    RegisterCase(kSpellingKeyDetached, lines, [](benchmark::State& s, int n) {
        KeyAtTheEnd(s, n, false);
    })->Iterations(keys);
    RegisterCase(kSpellingKeyPalvero, lines, [](benchmark::State& s, int n) {
        KeyAtTheEnd(s, n, true);
    })->Iterations(keys);
    RegisterCase(kSpellingOpenDetached, lines,
                 [](benchmark::State& s, int n) { OpenPageFile(s, n, false); });
    RegisterCase(kSpellingOpenPalvero, lines,
                 [](benchmark::State& s, int n) { OpenPageFile(s, n, true); });
}
