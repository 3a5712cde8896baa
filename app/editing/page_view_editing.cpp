// PageView's editing: keys, the clipboard and undo, each as PageTextEdit
// does them, applied to the line store, which tells the view what to paint.
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <algorithm>
#include <string>

#include "error_display.h"
#include "page_text_edit.h"
#include "page_view.h"
#include "text/memory_editing_area.h"
#include "text_conversion.h"

using palvero::EditHistory;
using palvero::TextPlace;

namespace {

bool IsEnterKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

bool IsCtrlWith(const QKeyEvent& event, Qt::Key key, Qt::KeyboardModifiers more = {}) {
    return event.key() == key &&
           (event.modifiers() & ~Qt::KeypadModifier) == (Qt::ControlModifier | more);
}

EditHistory::Place ToHistory(TextPlace place) {
    return {place.line, place.column};
}

TextPlace FromHistory(EditHistory::Place place) {
    return {place.line, place.column};
}

}  // namespace

bool PageView::EditByKey(const QKeyEvent& event) {
    if (event.matches(QKeySequence::Undo)) {
        undoStep();
    } else if (event.matches(QKeySequence::Redo) ||
               // Ctrl+Y and Ctrl+Shift+Z as on every desktop, whatever this
               // one's redo key is.
               IsCtrlWith(event, Qt::Key_Y) || IsCtrlWith(event, Qt::Key_Z, Qt::ShiftModifier)) {
        redoStep();
    } else if (PageTextEdit::IsCharacterKey(event)) {
        if (IsEnterKey(event)) {
            TypeCharacters(QStringLiteral("\r"));
        } else if (event.text().front() == u'\b') {
            TypeCharacters(QStringLiteral("\b"));
        } else {
            TypeCharacters(RestrictToWindows1250(event.text()));
        }
    } else if (IsEnterKey(event)) {
        // Ctrl, Alt or Meta with Enter: nothing goes in.
    } else if (event.matches(QKeySequence::Cut)) {
        cut();
    } else if (event.matches(QKeySequence::Copy)) {
        copy();
    } else if (event.matches(QKeySequence::Paste)) {
        paste();
    } else if (event.matches(QKeySequence::Delete) ||
               event.matches(QKeySequence::DeleteStartOfWord) ||
               event.matches(QKeySequence::DeleteEndOfWord)) {
        // Deleting keys yield no character and skip the typing hook, as in
        // the widget; each is one step.
        TextPlace from = std::min(caret_, anchor_);
        TextPlace to = std::max(caret_, anchor_);
        if (!HasSelection()) {
            if (event.matches(QKeySequence::Delete)) {
                to = NextCharacter(caret_);
            } else if (event.matches(QKeySequence::DeleteEndOfWord)) {
                to = NextWord(caret_);
            } else {
                from = PreviousWord(caret_);
            }
        }
        if (from == to) return true;
        RunAsOneStep([&] { Replace(from, to, {}); });
    } else {
        return false;
    }
    return true;
}

void PageView::TypeCharacters(const QString& characters) {
    for (QChar c : characters) {
        // A line break inside committed or pasted text is Enter.
        const QChar key = c == u'\n' ? QChar(u'\r') : c;
        // Whatever the hook edits, the key then goes where the hook left
        // the area's caret; if it changed nothing, over the selection.
        const int caretBefore = area_->SelStart();
        const std::uint64_t editsBefore = editsSeen_;
        const auto apply = [this, key, caretBefore, editsBefore] {
            if (editsSeen_ != editsBefore || area_->SelStart() != caretBefore) {
                const int offset = area_->SelStart();
                const int line = area_->LineFromChar(offset);
                MoveCaret({line, offset - area_->LineIndex(line)}, false);
            }
            ApplyKeyCharacter(key);
        };
        RunAsOneStep([&] {
            if (onKeyPress) {
                RunHandler([&] { onKeyPress(apply); });
            } else {
                apply();
            }
        });
    }
}

void PageView::ApplyKeyCharacter(QChar key) {
    if (key == u'\r') {
        ReplaceSelection("\n");
    } else if (key == u'\b') {
        if (HasSelection()) {
            ReplaceSelection({});
        } else {
            Replace(PreviousCharacter(caret_), caret_, {});
        }
    } else {
        ReplaceSelection(ToWindows1250(QString(key)));
    }
}

void PageView::ReplaceSelection(std::string_view bytes) {
    Replace(std::min(caret_, anchor_), std::max(caret_, anchor_), bytes);
}

void PageView::Replace(TextPlace from, TextPlace to, std::string_view bytes) {
    if (from == to && bytes.empty()) return;
    // The lines [from.line, to.line] become the new text between the kept
    // head of the first and tail of the last.
    const std::string_view first = area_->Strings(from.line);
    const std::string_view last = area_->Strings(to.line);
    palvero::LineBlock lines;
    std::string line(first.substr(0, static_cast<std::size_t>(from.column)));
    TextPlace end = from;
    for (const char byte : bytes) {
        if (byte == '\n') {
            lines.push_back(line);
            line.clear();
            end = {end.line + 1, 0};
        } else {
            line += byte;
            ++end.column;
        }
    }
    line += last.substr(static_cast<std::size_t>(to.column));
    lines.push_back(line);
    area_->ReplaceLines(from.line, to.line - from.line + 1, std::move(lines));
    MoveCaret(end, false);
}

void PageView::RunAsOneStep(const std::function<void()>& edits) {
    if (!history_) return;
    history_->BeginStep(CurrentSelection());
    edits();
    history_->EndStep(CurrentSelection());
}

void PageView::ForgetHistory() {
    if (history_) history_->Forget();
}

EditHistory::Selection PageView::CurrentSelection() const {
    return {ToHistory(anchor_), ToHistory(caret_)};
}

void PageView::ShowSelection(const EditHistory::Selection& selection) {
    anchor_ = Clamped(FromHistory(selection.anchor));
    MoveCaret(Clamped(FromHistory(selection.caret)), true);
    viewport()->update();
}

void PageView::ShowCaretToArea() {
    const TextPlace low = std::min(caret_, anchor_);
    const int offset = area_->LineIndex(low.line) + low.column;
    if (area_->SelStart() != offset) area_->SetSelStart(offset);
}

void PageView::undoStep() {
    if (!history_) return;
    if (const auto selection = history_->Undo()) ShowSelection(*selection);
}

void PageView::redoStep() {
    if (!history_) return;
    if (const auto selection = history_->Redo()) ShowSelection(*selection);
}

QString PageView::SelectedText() const {
    if (!area_ || !HasSelection()) return {};
    const TextPlace low = std::min(caret_, anchor_);
    const TextPlace high = std::max(caret_, anchor_);
    std::string bytes;
    for (int line = low.line; line <= high.line; ++line) {
        const std::string_view text = area_->Strings(line);
        const std::size_t from = line == low.line ? static_cast<std::size_t>(low.column) : 0;
        const std::size_t to =
            line == high.line ? static_cast<std::size_t>(high.column) : text.size();
        if (line > low.line) bytes += '\n';
        bytes += text.substr(from, to - from);
    }
    return FromWindows1250(bytes);
}

void PageView::copy() {
    if (HasSelection()) QGuiApplication::clipboard()->setText(SelectedText());
}

void PageView::cut() {
    if (!HasSelection()) return;
    copy();
    RunAsOneStep([this] { ReplaceSelection({}); });
}

void PageView::paste() {
    if (!rows_) return;
    // A paste is no typed key: it skips the typing hook, as in the widget.
    InsertAsOneStep(QGuiApplication::clipboard()->text());
}

void PageView::InsertAsOneStep(const QString& text) {
    if (text.isEmpty()) return;
    const std::string bytes = ToWindows1250(RestrictToWindows1250(text));
    RunAsOneStep([&] { ReplaceSelection(bytes); });
}

void PageView::OfferSelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && HasSelection()) {
        clipboard->setText(SelectedText(), QClipboard::Selection);
    }
}

void PageView::PasteSelectionAt(QPoint point) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) return;
    MoveCaret(PlaceAt(point), false);
    InsertAsOneStep(clipboard->text(QClipboard::Selection));
}
