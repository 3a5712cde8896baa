#include "window_support.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include "bench_support.h"
#include "bench_texts.h"
#include "main_window.h"
#include "page_document.h"
#include "page_file_bytes.h"
#include "page_view.h"
#include "pages/page_layout.h"
#include "startup.h"
#include "text_conversion.h"
#include "view_spelling_marks.h"
#include "widget_editing_area.h"
#include "window_fonts.h"

BenchDialogs& WindowDialogs() {
    static BenchDialogs dialogs;
    return dialogs;
}

namespace {

MainWindow*& WindowSlot() {
    static MainWindow* window = nullptr;
    return window;
}

}  // namespace

MainWindow* BenchWindow() {
    return WindowSlot();
}

PageView* BenchTextEdit() {
    return BenchWindow()->findChild<PageView*>(QStringLiteral("textEdit"));
}

void EnsureWindows() {
    if (BenchWindow()) return;
    SetDialogs(&WindowDialogs());
    // Kept until the process ends, as the program keeps its window.
    WindowSlot() = CreateMainWindow().release();
    if (!BenchWindow()) throw std::runtime_error("the windows could not be created");
    BenchWindow()->show();
    BenchWindow()->activateWindow();
    BenchTextEdit()->setFocus();
    Settle();
}

QPlainTextEdit* BareWidget() {
    static QPlainTextEdit* widget = [] {
        auto* edit = new QPlainTextEdit;
        edit->setFont(EditingAreaFont());
        // The editing area's designed size and its wrapping, so that both
        // paint alike (the window makes its area taller to fit the screen:
        // see below).
        edit->resize(561, 409);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        edit->show();
        Settle();
        return edit;
    }();
    // The size the window gave its editing area, where the window exists:
    // the bare widget paints as many rows as the editing area does.
    if (BenchWindow() != nullptr && widget->size() != BenchTextEdit()->size()) {
        widget->resize(BenchTextEdit()->size());
        Settle();
    }
    return widget;
}

namespace {

std::string& WindowTextId() {
    static std::string id;
    return id;
}

std::string& BareTextId() {
    static std::string id;
    return id;
}

}  // namespace

QString JoinForWidget(const std::vector<std::string>& lines) {
    QString text;
    std::size_t size = lines.size();
    for (const std::string& line : lines) size += line.size();
    text.reserve(static_cast<qsizetype>(size));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += QChar(u'\n');
        text += FromWindows1250(lines[i]);
    }
    return text;
}

void ShowInWindow(const std::string& id, const std::vector<std::string>& lines) {
    EnsureWindows();
    if (WindowTextId() != id) {
        // As "Otwórz" puts a text in.
        BenchWindow()->document().Area().SetAllLines(lines);
        palvero::NoteLaidOutLines(BenchWindow()->document().Area());
        WindowTextId() = id;
    }
    BenchWindow()->document().SetCurrentFileName(QStringLiteral("bench.txt"));
    Settle();
}

void ShowInBare(const std::string& id, const std::vector<std::string>& lines) {
    if (BareTextId() != id) {
        BareWidget()->setPlainText(JoinForWidget(lines));
        BareTextId() = id;
    }
    Settle();
}

void ForgetWindowText() {
    WindowTextId().clear();
}
void ForgetBareText() {
    BareTextId().clear();
}

void PressAndRelease(QWidget* widget, QChar character) {
    const int key = character == u'\r' ? int(Qt::Key_Return) : int(character.toUpper().unicode());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(character));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(character));
    QApplication::sendEvent(widget, &release);
}

void Settle() {
    QApplication::processEvents();
    // After a change the spelling check runs in idle slices; the work of a
    // case is done when they are.
    while (BenchWindow() != nullptr) {
        const ViewSpellingMarks* marks = ViewSpellingMarks::Of(BenchTextEdit());
        if (marks == nullptr || !marks->Pending()) break;
        QApplication::processEvents();
    }
}

std::string PageFileOf(int lines) {
    const std::string path = ScratchFolder() + "/page-" + std::to_string(lines) + ".txt";
    if (!QFile::exists(QString::fromStdString(path))) {
        WriteFileBytes(path, PageTextFileBytes(CachedLaidOut(lines)));
    }
    return path;
}

std::string PlainFileOf(int lines) {
    const std::string path = ScratchFolder() + "/plain-" + std::to_string(lines) + ".txt";
    if (!QFile::exists(QString::fromStdString(path))) {
        WriteFileBytes(path, JoinWithLineFeeds(CachedLaidOut(lines)));
    }
    return path;
}
