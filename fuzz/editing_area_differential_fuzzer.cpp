// The same random script on the in-memory editing area and on the window's
// (the widget offscreen): the program's edits (Insert, Add, Delete, Clear,
// SetSelStart, ReplaceLines, SetAllLines, the layout pass, the repair and
// the clearing), alone, in one edit, or run by the key handler before a
// key; and the operator's own edits, as real key events (characters,
// Enter, Backspace with their modifiers, Delete, arrows, undo and redo) or
// through the widget's cursor, as a paste does. After every step both hold the same lines and
// the same caret, and the window's mirror holds what its document holds.
#include <fuzzer/FuzzedDataProvider.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTextCursor>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogs.h"
#include "error.h"
#include "error_display.h"
#include "fuzz_checks.h"
#include "page_text_edit.h"
#include "pages/page_geometry.h"
#include "pages/page_layout.h"
#include "text/memory_editing_area.h"
#include "text_conversion.h"
#include "widget_editing_area.h"

namespace {

using palvero::EditingArea;
using palvero::MemoryEditingArea;
using Lines = std::vector<std::string>;

// Errors the handlers raise are counted, never shown: a message box would
// wait for a click.
class SilentDialogs : public DialogLayer {
public:
    void ShowMessage(QWidget*, const QString&) override {}
    void ShowError(QWidget*, const QString&) override { ++errors; }
    bool AskYesNo(QWidget*, const QString&, const QString&, bool) override { return false; }
    QString GetSaveFileName(QWidget*, const QString&) override { return {}; }
    QString GetOpenFileName(QWidget*) override { return {}; }
    UnsavedWorkAnswer AskToSaveUnsavedWork(QWidget*) override { return UnsavedWorkAnswer::Cancel; }
    YesNoCancel AskYesNoCancel(QWidget*, const QString&) override { return YesNoCancel::Cancel; }
    int errors = 0;
};

// PALVERO_FUZZ_TRACE=1 prints every step, to read a failing input.
const bool kTrace = std::getenv("PALVERO_FUZZ_TRACE") != nullptr;

// Takes what makes the text, so that an untraced run builds no strings.
template <typename MakeText>
void Trace(MakeText&& makeText) {
    if (kTrace) std::fprintf(stderr, "%s\n", std::string(makeText()).c_str());
}

std::string Bytes(FuzzedDataProvider& input, std::size_t maxLength) {
    return input.ConsumeRandomLengthString(maxLength);
}

std::string LineBytes(FuzzedDataProvider& input) {
    std::string s = Bytes(input, 30);
    std::replace(s.begin(), s.end(), '\r', '-');
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

Lines SomeLines(FuzzedDataProvider& input, std::size_t most) {
    Lines lines(input.ConsumeIntegralInRange<std::size_t>(0, most));
    for (std::string& line : lines) line = LineBytes(input);
    return lines;
}

// One program edit, read from the input once and applied to either area.
struct ProgramEdit {
    // 0-9: one edit of the interface; 10: what the key handler itself runs.
    int kind = 0;
    int index = 0;
    int count = 0;
    std::string text;
    Lines lines;

    static ProgramEdit Read(FuzzedDataProvider& input) {
        ProgramEdit edit;
        edit.kind = input.ConsumeIntegralInRange(0, 9);
        // Mostly valid indices, now and then one just outside.
        edit.index = input.ConsumeIntegralInRange(-1, 40);
        edit.count = input.ConsumeIntegralInRange(0, 4);
        if (edit.kind <= 1) edit.text = LineBytes(input);
        if (edit.kind == 5 || edit.kind == 6) edit.lines = SomeLines(input, 5);
        return edit;
    }

    static ProgramEdit KeyHandler() {
        ProgramEdit edit;
        edit.kind = 10;
        return edit;
    }

    // A layout pass or a clearing with nothing to do touches neither the
    // text nor the selection; the key handler's passes neither, unless it
    // repaired.
    bool MayLeaveSelection() const { return kind == 7 || kind == 9 || (kind == 10 && !repaired); }

    // Indices scaled to the area as it is, so that most edits land. Returns
    // false for an edit left out.
    bool Apply(EditingArea& area, int& lastCaretPage) const {
        const int all = area.AllLinesCount();
        const int at = index < 0 ? -1 : index % (area.Count() + 2);
        Trace([&] {
            return "  edit " + std::to_string(kind) + " at " + std::to_string(at) + " index " +
                   std::to_string(index) + " count " + std::to_string(count) + " text \"" +
                   fuzz::Printable(text) + "\" lines\n" + fuzz::Printable(lines);
        });
        switch (kind) {
            case 0:
                area.Insert(at, text);
                break;
            case 1:
                area.Add(text);
                break;
            case 2:
                area.Delete(at);
                break;
            case 3:
                area.Clear();
                break;
            case 4:
                area.SetSelStart(index * 7 - 3);
                break;
            case 5: {
                const int first = std::clamp(at, 0, all);
                const int n = std::min(count, all - first);
                // The one result the interface refuses: no line at all.
                if (lines.empty() && n == all) return false;
                area.ReplaceLines(first, n, lines);
                break;
            }
            case 6:
                area.SetAllLines(lines);
                break;
            case 7:
                palvero::LayoutPages(area);
                break;
            case 8: {
                bool inProgress = false;
                palvero::RepairFormatting(area, inProgress);
                break;
            }
            case 9:
                palvero::ClearText(area);
                break;
            default:
                // The steps of the key handler, on the last page.
                repaired = false;
                if (palvero::CaretPageIndex(area) == palvero::LastPageIndex(area)) {
                    palvero::LayoutPages(area);
                    if (palvero::CaretPageIndex(area) > lastCaretPage) {
                        bool inProgress = false;
                        palvero::RepairFormatting(area, inProgress);
                        repaired = true;
                    }
                    palvero::LayoutPages(area);
                }
                lastCaretPage = palvero::CaretPageIndex(area);
                break;
        }
        return true;
    }
    mutable bool repaired = false;
};

// One window for the whole run, shown once: a fresh editing area is put in
// it for every input, which costs far less than a new window.
QWidget& HostWindow() {
    static QWidget* window = [] {
        auto* w = new QWidget;
        w->resize(593, 520);
        w->show();
        return w;
    }();
    return *window;
}

class Differential {
public:
    Differential()
        : editor_(new PageTextEdit(&HostWindow())),
          window_(std::make_unique<WidgetEditingArea>(editor_)) {
        SetDialogs(&dialogs_);
        editor_->setGeometry(16, 96, 561, 400);
        editor_->show();
        editor_->onKeyPress = [this](const std::function<void()>& applyKey) {
            window_->RunAsOneEdit([this] { ApplyBatch(*window_, windowCaretPage_); }, applyKey);
        };
    }
    ~Differential() {
        window_.reset();
        delete editor_;
        SetDialogs(nullptr);
    }
    Differential(const Differential&) = delete;
    Differential& operator=(const Differential&) = delete;

    void Step(FuzzedDataProvider& input) {
        const int kind = input.ConsumeIntegralInRange(0, 11);
        Trace([&] { return "step " + std::to_string(kind); });
        switch (kind) {
            case 0:
            case 1:
            case 2:
                ProgramEdits(input);
                break;
            case 3:
            case 4:
                TypedKey(input);
                break;
            case 5:
                EnterOrBackspace(input);
                break;
            case 6:
                DeleteKey();
                break;
            case 7:
                CaretKey(input);
                break;
            case 8:
                Select(input);
                break;
            case 9:
                Paste(input);
                break;
            case 10:
                Cut();
                break;
            default:
                UndoOrRedo(input);
                break;
        }
        Compare();
    }

private:
    // --- program edits ---

    // One edit alone, or several in one document edit as a handler runs
    // them. An edit that raises an error must raise it on both sides and
    // change nothing there.
    void ProgramEdits(FuzzedDataProvider& input) {
        batch_.clear();
        const int n = input.ConsumeIntegralInRange(1, 4);
        for (int k = 0; k < n; ++k) batch_.push_back(ProgramEdit::Read(input));
        const bool memoryFailed = !ApplyBatchToMemory();
        const bool windowFailed = Try(
            [this] { window_->RunAsOneEdit([this] { ApplyBatch(*window_, windowCaretPage_); }); });
        fuzz::Check(memoryFailed == windowFailed, "both areas refuse the same edit");
    }

    void ApplyBatch(EditingArea& area, int& lastCaretPage) {
        for (const ProgramEdit& edit : batch_) edit.Apply(area, lastCaretPage);
    }

    // The in-memory side, which also follows the window's selection: every
    // edit removes it, except a layout pass or a clearing that finds
    // nothing to do.
    bool ApplyBatchToMemory() {
        for (const ProgramEdit& edit : batch_) {
            snapshot_ = memory_;
            bool ran = false;
            try {
                ran = edit.Apply(memory_, memoryCaretPage_);
            } catch (const palvero::Error&) {
                return false;
            }
            if (!ran) continue;
            if (!edit.MayLeaveSelection() || !fuzz::SameLines(snapshot_, memory_) ||
                memory_.SelStart() != snapshot_.SelStart()) {
                SetCaret(memory_.SelStart());
            }
        }
        return true;
    }

    static bool Try(const std::function<void()>& run) {
        try {
            run();
            return false;
        } catch (const palvero::Error&) {
            return true;
        }
    }

    // --- the operator's keys ---

    void SendKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(editor_, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(editor_, &release);
    }

    // A character key: the key handler's edits first (a batch read from the
    // input), then the character replaces the selection, unless the edits
    // failed, which leaves the key unapplied.
    // A character key, with Shift or, as AltGr gives Polish letters, with no
    // modifier that Qt reports.
    void TypedKey(FuzzedDataProvider& input) {
        char c = static_cast<char>(input.ConsumeIntegral<std::uint8_t>());
        QString text = FromWindows1250(std::string(1, c));
        // What the widget takes as typed text; other bytes arrive by paste.
        if (!text[0].isPrint() || c == '\r' || c == '\n') {
            c = 'a';
            text = QStringLiteral("a");
        }
        const Qt::KeyboardModifiers modifiers =
            input.ConsumeBool() ? Qt::ShiftModifier : Qt::NoModifier;
        KeyWithHandler(input, Qt::Key_A, modifiers, text,
                       [&] { ReplaceSelection(std::string(1, c)); });
    }

    // Enter, from the main keys or the keypad, alone or with Shift, is a line
    // break; with Ctrl, Alt or Meta it runs no handler and changes nothing.
    void Enter(FuzzedDataProvider& input) {
        const int key = input.ConsumeBool() ? Qt::Key_Return : Qt::Key_Enter;
        Qt::KeyboardModifiers modifiers =
            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        switch (input.ConsumeIntegralInRange(0, 4)) {
            case 0:
                break;
            case 1:
                modifiers |= Qt::ShiftModifier;
                break;
            case 2:
                modifiers |= Qt::ControlModifier;
                break;
            case 3:
                modifiers |= Qt::AltModifier;
                break;
            default:
                modifiers |= Qt::MetaModifier;
                break;
        }
        Trace([&] { return "  Enter, modifiers " + std::to_string(modifiers.toInt()); });
        if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
            const int errorsBefore = dialogs_.errors;
            SendKey(key, modifiers, QStringLiteral("\r"));
            fuzz::Check(dialogs_.errors == errorsBefore,
                        "Enter with Ctrl, Alt or Meta runs nothing");
            return;
        }
        KeyWithHandler(input, key, modifiers, QStringLiteral("\r"),
                       [&] { ReplaceSelection("\n"); });
    }

    void EnterOrBackspace(FuzzedDataProvider& input) {
        if (input.ConsumeBool()) {
            Enter(input);
        } else {
            const Qt::KeyboardModifiers modifiers =
                input.ConsumeBool() ? Qt::ShiftModifier : Qt::NoModifier;
            KeyWithHandler(input, Qt::Key_Backspace, modifiers, QStringLiteral("\b"), [&] {
                if (anchor_ == position_ && position_ > 0) anchor_ = PreviousOffset(position_);
                ReplaceSelection("");
            });
        }
    }

    void KeyWithHandler(FuzzedDataProvider& input, int key, Qt::KeyboardModifiers modifiers,
                        const QString& text, const std::function<void()>& applyKey) {
        batch_.clear();
        // Mostly the key handler's own steps; else any edits, which the
        // editing area must take before a key as well.
        if (input.ConsumeIntegralInRange(0, 3) > 0) {
            batch_.push_back(ProgramEdit::KeyHandler());
        } else {
            const int n = input.ConsumeIntegralInRange(0, 2);
            for (int k = 0; k < n; ++k) batch_.push_back(ProgramEdit::Read(input));
        }
        const bool failed = !ApplyBatchToMemory();
        if (!failed) applyKey();
        const int errorsBefore = dialogs_.errors;
        SendKey(key, modifiers, text);
        fuzz::Check((dialogs_.errors > errorsBefore) == failed,
                    "the key handler fails exactly when its edits fail");
    }

    void DeleteKey() {
        if (anchor_ == position_ && position_ < memory_.TextLength()) {
            anchor_ = NextOffset(position_);
        }
        ReplaceSelection("");
        SendKey(Qt::Key_Delete, Qt::NoModifier, QString());
    }

    void CaretKey(FuzzedDataProvider& input) {
        const int caret = position_;
        switch (input.ConsumeIntegralInRange(0, 3)) {
            case 0:
                // Left and Right with a selection are the widget's business;
                // they are sent only when there is none.
                if (anchor_ != caret) return;
                SetCaret(caret > 0 ? PreviousOffset(caret) : 0);
                SendKey(Qt::Key_Left, Qt::NoModifier, QString());
                break;
            case 1:
                if (anchor_ != caret) return;
                SetCaret(caret < memory_.TextLength() ? NextOffset(caret) : caret);
                SendKey(Qt::Key_Right, Qt::NoModifier, QString());
                break;
            case 2:
                SetCaret(0);
                SendKey(Qt::Key_Home, Qt::ControlModifier, QString());
                break;
            default:
                SetCaret(memory_.TextLength());
                SendKey(Qt::Key_End, Qt::ControlModifier, QString());
                break;
        }
    }

    void UndoOrRedo(FuzzedDataProvider& input) {
        if (input.ConsumeBool()) {
            SendKey(Qt::Key_Z, Qt::ControlModifier, QString());
        } else {
            SendKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, QString());
        }
        // Undo steps are the document's own; what matters here is that the
        // mirror follows it. The in-memory side takes the result.
        CheckMirror("after undo or redo");
        memory_.SetAllLines(window_->Mirror().AllLinesBlock());
        const QTextCursor cursor = editor_->textCursor();
        SetSelection(Offset(cursor.anchor()), Offset(cursor.position()));
    }

    // --- the operator's edits through the widget's cursor ---

    void Select(FuzzedDataProvider& input) {
        const int length = DocumentLength();
        const int anchor = input.ConsumeIntegralInRange(0, length);
        const int position = input.ConsumeIntegralInRange(0, length);
        QTextCursor cursor = editor_->textCursor();
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        editor_->setTextCursor(cursor);
        SetSelection(Offset(anchor), Offset(position));
    }

    void Paste(FuzzedDataProvider& input) {
        const std::string bytes = Bytes(input, 40);
        QString text = FromWindows1250(bytes);
        QTextCursor cursor = editor_->textCursor();
        cursor.insertText(text);
        editor_->setTextCursor(cursor);
        // The widget takes CR LF, CR and LF alike for a line break.
        std::string breaks;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\r') {
                if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
                breaks += '\n';
            } else {
                breaks += bytes[i];
            }
        }
        ReplaceSelection(breaks);
    }

    void Cut() {
        QTextCursor cursor = editor_->textCursor();
        cursor.removeSelectedText();
        editor_->setTextCursor(cursor);
        ReplaceSelection("");
    }

    // --- the in-memory side of the operator's edits ---

    int Lower() const { return std::min(anchor_, position_); }
    int Upper() const { return std::max(anchor_, position_); }

    // Replaces the selection by `text`, in which '\n' is a line break.
    void ReplaceSelection(const std::string& text) {
        const int from = Lower();
        std::string inserted;
        for (char c : text) {
            if (c == '\n') {
                inserted += "\r\n";
            } else {
                inserted += c;
            }
        }
        // Only the lines the selection touches change: the text around them
        // is not copied.
        const int to = Upper();
        const int first = memory_.LineFromChar(from);
        const int last = memory_.LineFromChar(to);
        std::string joined(memory_.Strings(first).substr(
            0, static_cast<std::size_t>(from - memory_.LineIndex(first))));
        joined += inserted;
        joined +=
            memory_.Strings(last).substr(static_cast<std::size_t>(to - memory_.LineIndex(last)));
        palvero::LineBlock lines;
        std::size_t start = 0;
        for (std::size_t end; (end = joined.find("\r\n", start)) != std::string::npos;
             start = end + 2) {
            lines.push_back(std::string_view(joined).substr(start, end - start));
        }
        lines.push_back(std::string_view(joined).substr(start));
        memory_.ReplaceLines(first, last - first + 1, std::move(lines));
        SetCaret(from + static_cast<int>(inserted.size()));
    }

    void SetCaret(int offset) {
        memory_.SetSelStart(offset);
        anchor_ = position_ = memory_.SelStart();
    }

    void SetSelection(int anchor, int position) {
        anchor_ = anchor;
        position_ = position;
        memory_.SetSelStart(Lower());
    }

    // One character back or forward; a line break is two.
    int PreviousOffset(int offset) const {
        const int line = memory_.LineFromChar(offset);
        return offset == memory_.LineIndex(line) ? offset - 2 : offset - 1;
    }
    int NextOffset(int offset) const {
        const int line = memory_.LineFromChar(offset);
        const int end = memory_.LineIndex(line) + static_cast<int>(memory_.Strings(line).size());
        return offset == end ? offset + 2 : offset + 1;
    }

    int Offset(int documentPosition) const {
        return documentPosition + memory_.LineFromSingleBreakPosition(documentPosition);
    }
    int DocumentLength() const { return memory_.TextLength() - (memory_.AllLinesCount() - 1); }

    // --- the checks ---

    void CheckMirror(const char* when) {
        const palvero::LineBlock document = window_->ReadDocumentLines();
        if (!fuzz::SameLines(document, window_->Mirror())) {
            fuzz::Fail("the mirror holds what the document holds",
                       std::string(when) + "\ndocument\n" + fuzz::Printable(document.ToStrings()) +
                           "mirror\n" + fuzz::Printable(window_->Mirror().AllLines()));
        }
    }

    void Compare() {
        if (kTrace) {
            const QTextCursor cursor = editor_->textCursor();
            Trace([&] {
                return "  window anchor " + std::to_string(cursor.anchor()) + " position " +
                       std::to_string(cursor.position()) + ", memory anchor " +
                       std::to_string(anchor_) + " position " + std::to_string(position_) +
                       ", lines\n" + fuzz::Printable(memory_.AllLines());
            });
        }
        CheckMirror("after a step");
        if (!fuzz::SameLines(window_->Mirror(), memory_) ||
            window_->SelStart() != memory_.SelStart()) {
            fuzz::Fail("both areas hold the same text and caret",
                       "in memory, caret " + std::to_string(memory_.SelStart()) + "\n" +
                           fuzz::Printable(memory_.AllLines()) + "in the window, caret " +
                           std::to_string(window_->SelStart()) + "\n" +
                           fuzz::Printable(window_->Mirror().AllLines()));
        }
    }

    PageTextEdit* editor_;
    std::unique_ptr<WidgetEditingArea> window_;
    MemoryEditingArea memory_;
    // The in-memory text before a program edit; kept, so that its buffers
    // are reused from edit to edit.
    MemoryEditingArea snapshot_;
    SilentDialogs dialogs_;
    std::vector<ProgramEdit> batch_;
    // The key handler's last caret page, on each side.
    int memoryCaretPage_ = 0;
    int windowCaretPage_ = 0;
    // The selection on the in-memory side: the caret is its lower end.
    int anchor_ = 0;
    int position_ = 0;
};

}  // namespace

// Qt is built without frame pointers, so AddressSanitizer's fast unwinder
// reads stack garbage past the first frame of an allocation: every input
// then stored new "stacks" that are never freed, so a long run grew in
// memory and slowed down as it went. One frame, the allocating function, is all a report of this
// target can trust; ASAN_OPTIONS=malloc_context_size=30 asks for more when reading a failure.
extern "C" const char* __asan_default_options() {
    return "malloc_context_size=1";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int applicationArgc = 1;
    static char* applicationArgv[] = {(*argv)[0], nullptr};
    (void)argc;
    new Application(applicationArgc, applicationArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    Differential differential;
    for (int step = 0; step < 60 && input.remaining_bytes() > 0; ++step) {
        differential.Step(input);
    }
    return 0;
}
