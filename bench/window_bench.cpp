// The main window doing what the operator does on a huge text, each case
// beside a bare QPlainTextEdit (or a plain write) doing the same in the same
// run: typing on the last page, repairing, opening and saving.
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <cstdio>

#include "bench_support.h"
#include "bench_texts.h"
#include "cases.h"
#include "formats/page_text_file.h"
#include "main_window.h"
#include "page_document.h"
#include "page_view.h"
#include "pages/page_geometry.h"
#include "pages/page_layout.h"
#include "text/memory_editing_area.h"
#include "widget_editing_area.h"
#include "window_fonts.h"
#include "window_support.h"

namespace {

// Names a text for ShowInWindow and ShowInBare: its kind and size.
std::string TextId(const char* kind, int lines) {
    return kind + std::to_string(lines);
}

// Counts the paint events a widget gets, to show that every key was painted.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
    ~PaintCounter() override { widget_->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;

private:
    QWidget* widget_;
};

// How the end of the laid-out text is changed so that the next key does the
// work of the case, and what that key does to the line count in the window.
struct KeyCase {
    int first = 0;  // the first line replaced
    int count = 0;  // how many lines are replaced
    std::vector<std::string> tail;
    int linesAdded = 0;
    int lastCaretPage = 0;  // the page of the key accepted before
};

enum class KeyKind { Plain, Wrap, NewPage };

KeyCase MakeKeyCase(KeyKind kind, int lines) {
    KeyCase keyCase;
    switch (kind) {
        case KeyKind::Plain:
            keyCase.first = lines;
            keyCase.lastCaretPage = palvero::PageOfLine(lines - 1);
            break;
        case KeyKind::Wrap:
            // 23 characters on the last line: the pass wraps it before the key.
            keyCase.first = lines - 1;
            keyCase.count = 1;
            keyCase.tail = {"ala ma kota i psa rzeka"};
            keyCase.linesAdded = 1;
            keyCase.lastCaretPage = palvero::PageOfLine(lines - 1);
            break;
        case KeyKind::NewPage: {
            // A character typed on a separator position ends the text: the
            // next key's pass puts the separator in front of it, which moves
            // the caret to a new page and so runs the repair.
            int separator = lines - 1;
            while (!palvero::IsSeparatorPosition(separator)) --separator;
            keyCase.first = separator;
            keyCase.count = lines - separator;
            keyCase.tail = {"a"};
            keyCase.linesAdded = 1;
            keyCase.lastCaretPage = palvero::PageOfLine(separator);
            break;
        }
    }
    return keyCase;
}

std::vector<std::string> Slice(const std::vector<std::string>& lines, int first, int count) {
    return {lines.begin() + first, lines.begin() + first + count};
}

void ReplaceBareLines(int first, int count, const std::vector<std::string>& lines) {
    QTextDocument* document = BareWidget()->document();
    if (count == 0 && lines.empty()) return;
    QTextCursor cursor(document);
    const bool toEnd = first + count >= document->blockCount();
    QString text = JoinForWidget(lines);
    if (first >= document->blockCount()) {
        cursor.movePosition(QTextCursor::End);
        text.prepend(QChar(u'\n'));
    } else {
        cursor.setPosition(document->findBlockByNumber(first).position());
        if (toEnd) {
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        } else {
            cursor.setPosition(document->findBlockByNumber(first + count).position(),
                               QTextCursor::KeepAnchor);
            text += QChar(u'\n');
        }
    }
    cursor.insertText(text);
}

void KeyInWindow(benchmark::State& state, int lines, KeyKind kind) {
    const std::vector<std::string>& text = CachedLaidOut(lines);
    const KeyCase keyCase = MakeKeyCase(kind, lines);
    ShowInWindow(TextId("laid-out", lines), text);
    WindowEditingArea& area = BenchWindow()->document().Area();
    if (!keyCase.tail.empty()) area.ReplaceLines(keyCase.first, keyCase.count, keyCase.tail);
    // Undo must take back the key alone, never merged with the set-up.
    BenchTextEdit()->ForgetHistory();
    const int count = area.Count();
    // One key and its undo; false when the key did not do the case's work.
    const auto key = [&](auto&& timed) {
        area.SetSelStart(area.Store().TextLength());
        BenchWindow()->document().SetLastCaretPage(keyCase.lastCaretPage);
        Settle();
        timed([&] {
            PressAndRelease(BenchTextEdit(), u'a');
            Settle();
        });
        const bool done = area.Count() == count + keyCase.linesAdded &&
                          area.Strings(area.Count() - 1).back() == 'a';
        BenchTextEdit()->undoStep();
        return done;
    };
    WarmUp(key);
    PaintCounter paints(BenchTextEdit()->viewport());
    for (auto _ : state) {
        if (!key([&](auto&& work) { TimeIteration(state, work); })) {
            state.SkipWithError("the key did not do the case's work");
            break;
        }
    }
    state.counters["paints"] =
        benchmark::Counter(paints.paints, benchmark::Counter::kAvgIterations);
    if (!keyCase.tail.empty()) {
        area.ReplaceLines(keyCase.first, static_cast<int>(keyCase.tail.size()),
                          Slice(text, keyCase.first, keyCase.count));
    }
    if (area.Store().AllLines() != text) {
        ForgetWindowText();
        state.SkipWithError("the text did not come back");
    }
}

// The document edit the layout pass makes before the key in each case: the
// last line replaced by its wrapped halves, or a separator put in front of
// it. The bare widget makes the same edit, so both pay for the same change.
void MakeSameEditInBare(QPlainTextEdit* bare, KeyKind kind) {
    QTextCursor cursor(bare->document()->lastBlock());
    switch (kind) {
        case KeyKind::Plain:
            return;
        case KeyKind::Wrap:
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            cursor.insertText(QStringLiteral("ala ma kota i psa\nrzeka"));
            return;
        case KeyKind::NewPage:
            cursor.insertText(QString::fromStdString(palvero::kSeparatorLine) + u'\n');
            return;
    }
}

void KeyInBare(benchmark::State& state, int lines, KeyKind kind) {
    const std::vector<std::string>& text = CachedLaidOut(lines);
    const KeyCase keyCase = MakeKeyCase(kind, lines);
    ShowInBare(TextId("laid-out", lines), text);
    QPlainTextEdit* bare = BareWidget();
    ReplaceBareLines(keyCase.first, keyCase.count, keyCase.tail);
    bare->document()->clearUndoRedoStacks();
    const int count = bare->document()->blockCount();
    const auto key = [&](auto&& timed) {
        bare->moveCursor(QTextCursor::End);
        Settle();
        timed([&] {
            MakeSameEditInBare(bare, kind);
            bare->moveCursor(QTextCursor::End);
            PressAndRelease(bare, u'a');
            Settle();
        });
        const bool done = bare->document()->blockCount() == count + keyCase.linesAdded &&
                          bare->document()->lastBlock().text().endsWith(u'a');
        // The edit and the key may be one undo step or two.
        while (bare->document()->isUndoAvailable()) bare->undo();
        return done;
    };
    WarmUp(key);
    PaintCounter paints(bare->viewport());
    for (auto _ : state) {
        if (!key([&](auto&& work) { TimeIteration(state, work); })) {
            state.SkipWithError("the key did not do the case's work");
            break;
        }
    }
    state.counters["paints"] =
        benchmark::Counter(paints.paints, benchmark::Counter::kAvgIterations);
    ReplaceBareLines(keyCase.first, static_cast<int>(keyCase.tail.size()),
                     Slice(text, keyCase.first, keyCase.count));
    if (bare->document()->blockCount() != lines) {
        ForgetBareText();
        state.SkipWithError("the text did not come back");
    }
}

void RepairInWindow(benchmark::State& state, int lines) {
    const std::vector<std::string>& text = CachedUnwrapped(lines);
    for (auto _ : state) {
        ForgetWindowText();
        ShowInWindow(TextId("unwrapped", lines), text);
        TimeIteration(state, [&] {
            BenchWindow()->repairLayout();
            Settle();
        });
        if (BenchWindow()->document().Area().Count() <= lines)
            state.SkipWithError("nothing was repaired");
    }
    ForgetWindowText();
}

// The bare widget taking the repair's result as an edit that keeps undo, as
// the repair in the window must: select all, insert the new text.
void RepairInBare(benchmark::State& state, int lines) {
    const std::vector<std::string>& text = CachedUnwrapped(lines);
    palvero::MemoryEditingArea repaired;
    repaired.SetAllLines(text);
    bool repairInProgress = false;
    palvero::RepairFormatting(repaired, repairInProgress);
    const QString result = JoinForWidget(repaired.AllLines());
    QPlainTextEdit* bare = BareWidget();
    for (auto _ : state) {
        ForgetBareText();
        ShowInBare(TextId("unwrapped", lines), text);
        TimeIteration(state, [&] {
            QTextCursor cursor(bare->document());
            cursor.select(QTextCursor::Document);
            cursor.insertText(result);
            Settle();
        });
        if (bare->document()->blockCount() != repaired.AllLinesCount()) {
            state.SkipWithError("the result did not arrive");
        }
    }
    ForgetBareText();
}

void OpenInWindow(benchmark::State& state, int lines) {
    const QString path = QString::fromStdString(PageFileOf(lines));
    EnsureWindows();
    // The spelling check takes its dictionary once the editor holds text:
    // before the first timed open, not in it.
    if (BenchWindow()->document().Area().Store().TextLength() == 0) ShowInWindow("short", {"ala"});
    for (auto _ : state) {
        WindowDialogs().fileName = path;
        WindowDialogs().lastError.clear();
        TimeIteration(state, [&] {
            BenchWindow()->openText();
            Settle();
        });
        if (!WindowDialogs().lastError.isEmpty() ||
            BenchWindow()->document().Area().Count() != lines) {
            state.SkipWithError("the file did not open");
        }
    }
    ForgetWindowText();
}

void OpenInBare(benchmark::State& state, int lines) {
    const QString path = QString::fromStdString(PlainFileOf(lines));
    QPlainTextEdit* bare = BareWidget();
    for (auto _ : state) {
        TimeIteration(state, [&] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) return;
            bare->setPlainText(QString::fromLatin1(file.readAll()));
            Settle();
        });
        if (bare->document()->blockCount() != lines + 1) state.SkipWithError("nothing was read");
    }
    ForgetBareText();
}

const QString kSaved = QStringLiteral("Plik został zapisany we wskazanej lokalizacji.");

void SaveInWindow(benchmark::State& state, int lines) {
    ShowInWindow(TextId("laid-out", lines), CachedLaidOut(lines));
    const QString target = QString::fromStdString(ScratchFolder() + "/saved.txt");
    for (auto _ : state) {
        WindowDialogs().fileName = target;
        WindowDialogs().lastMessage.clear();
        TimeIteration(state, [&] {
            BenchWindow()->saveText();
            Settle();
        });
        if (WindowDialogs().lastMessage != kSaved) state.SkipWithError("the file was not saved");
    }
}

// A file of `bytes` letters and no line break: one line that the widget
// cannot break at spaces in reasonable time.
QString OneLineFile(int bytes) {
    const std::string path = ScratchFolder() + "/one-line-" + std::to_string(bytes) + ".txt";
    if (!QFile::exists(QString::fromStdString(path))) {
        WriteFileBytes(path, std::string(static_cast<std::size_t>(bytes), '\xB3'));
    }
    return QString::fromStdString(path);
}

// Each one-line case opens its file once untimed first: the first open in
// the process meets memory it has not touched yet, which would fall on
// whichever case happens to run first.
void OpenOneLineInWindow(benchmark::State& state, int bytes) {
    const QString path = OneLineFile(bytes);
    EnsureWindows();
    const auto open = [&](auto&& timed) {
        ShowInWindow("short", {"ala"});
        WindowDialogs().fileName = path;
        WindowDialogs().lastError.clear();
        timed([&] {
            BenchWindow()->openText();
            Settle();
        });
        return WindowDialogs().lastError.isEmpty() && BenchWindow()->document().Area().Count() == 1;
    };
    bool opened = open([](auto&& work) { work(); });
    for (auto _ : state) {
        opened = opened && open([&](auto&& work) { TimeIteration(state, work); });
        if (!opened) state.SkipWithError("the file did not open");
    }
    ForgetWindowText();
    ShowInWindow("short", {"ala"});
}

// The bare widget breaking rows anywhere: with breaks at spaces it takes
// minutes to hours on such a line, so this is the fastest it can show it.
void OpenOneLineInBare(benchmark::State& state, int bytes) {
    const QString path = OneLineFile(bytes);
    QPlainTextEdit* bare = BareWidget();
    bare->setPlainText(QString());
    bare->setWordWrapMode(QTextOption::WrapAnywhere);
    const auto open = [&](auto&& timed) {
        bare->setPlainText(QString());
        Settle();
        timed([&] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) return;
            bare->setPlainText(QString::fromLatin1(file.readAll()));
            Settle();
        });
    };
    open([](auto&& work) { work(); });
    for (auto _ : state) open([&](auto&& work) { TimeIteration(state, work); });
    bare->setPlainText(QString());
    bare->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    ForgetBareText();
}

}  // namespace

void RegisterOneLineCases(int bytes) {
    RegisterCase(kOneLinePalvero, bytes, OpenOneLineInWindow);
    RegisterCase(kOneLineBare, bytes, OpenOneLineInBare);
}

void RegisterWindowCases(int lines) {
    // The untimed undo between keys can cost more than the key (a shorter
    // widest line makes the widget measure every line again), so the number
    // of keys is fixed rather than left to the timer.
    const int keys = lines <= 10000 ? 1000 : 300;
    const struct {
        const char* name;
        void (*run)(benchmark::State&, int);
    } keyCases[] = {
        {kKeyPalvero, [](benchmark::State& s, int n) { KeyInWindow(s, n, KeyKind::Plain); }},
        {kKeyBare, [](benchmark::State& s, int n) { KeyInBare(s, n, KeyKind::Plain); }},
        {kWrapPalvero, [](benchmark::State& s, int n) { KeyInWindow(s, n, KeyKind::Wrap); }},
        {kWrapBare, [](benchmark::State& s, int n) { KeyInBare(s, n, KeyKind::Wrap); }},
        {kNewPagePalvero, [](benchmark::State& s, int n) { KeyInWindow(s, n, KeyKind::NewPage); }},
        {kNewPageBare, [](benchmark::State& s, int n) { KeyInBare(s, n, KeyKind::NewPage); }},
    };
    for (const auto& keyCase : keyCases)
        RegisterCase(keyCase.name, lines, keyCase.run)->Iterations(keys);
    RegisterCase(kSavePalvero, lines, SaveInWindow);
    RegisterCase(kOpenPalvero, lines, OpenInWindow);
    RegisterCase(kOpenBare, lines, OpenInBare);
    // Each repair in the window needs the unwrapped text loaded again first.
    RegisterCase(kRepairWindow, lines, RepairInWindow)->Iterations(lines >= 1000000 ? 1 : 3);
    RegisterCase(kRepairBare, lines, RepairInBare)->Iterations(lines >= 1000000 ? 1 : 3);
}
