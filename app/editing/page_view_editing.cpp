// PageView's editing: keys, the clipboard and undo, each as PageTextEdit
// does them, applied to the line store, which tells the view what to paint.
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyleHints>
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

bool IsReturnOrEnter(const QKeyEvent& event) {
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
        if (IsReturnOrEnter(event)) {
            TypeCharacters(QStringLiteral("\r"));
        } else if (event.text().front() == u'\b') {
            TypeCharacters(QStringLiteral("\b"));
        } else {
            TypeCharacters(RestrictToWindows1250(event.text()));
        }
    } else if (IsReturnOrEnter(event)) {
        // Ctrl, Alt or Meta with Enter: nothing goes in.
    } else if (event.matches(QKeySequence::Cut)) {
        cut();
    } else if (event.matches(QKeySequence::Copy)) {
        copy();
    } else if (event.matches(QKeySequence::Paste)) {
        paste();
    } else if (event.matches(QKeySequence::DeleteEndOfLine)) {
        // Ctrl+K on X11: from the selection's anchor, or the caret, to the
        // end of the caret's line, as the widget does.
        const TextPlace end{caret_.line, LineLength(caret_.line)};
        const TextPlace from = std::min(anchor_, end);
        const TextPlace to = std::max(anchor_, end);
        if (from == to) return true;
        RunAsOneStep([&] { Replace(from, to, {}); });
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
    if (!history_) {
        // No text shown: nothing to record or to follow.
        edits();
        return;
    }
    // The step ends, and what was done of it can be undone, even when an
    // edit throws (a text grown past the store's capacity) on its way to the
    // error display.
    struct StepEnd {
        PageView& view;
        ~StepEnd() {
            // The program leaves the caret in the area (SetSelStart), which
            // tells no one: the view's caret goes there, as the widget's
            // does after the program's edits.
            const TextPlace low = std::min(view.caret_, view.anchor_);
            const int offset = view.area_->SelStart();
            if (offset != view.area_->LineIndex(low.line) + low.column) {
                const int line = view.area_->LineFromChar(offset);
                view.MoveCaret({line, offset - view.area_->LineIndex(line)}, false);
            }
            view.history_->EndStep(view.CurrentSelection());
        }
    };
    history_->BeginStep(CurrentSelection());
    const StepEnd end{*this};
    edits();
}

void PageView::ForgetHistory(const std::function<void()>& newText) {
    if (!history_) {
        if (newText) newText();
        return;
    }
    history_->RunUnrecorded([&] {
        if (newText) newText();
    });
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

void PageView::ReplaceAsOneStep(TextPlace from, TextPlace to, const QString& text) {
    if (!rows_) return;
    const std::string bytes = ToWindows1250(RestrictToWindows1250(text));
    RunAsOneStep([&] { Replace(Clamped(std::min(from, to)), Clamped(std::max(from, to)), bytes); });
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

// Committed text is typed, character by character, through the typing hook;
// the text being composed is drawn at the caret until it is committed.
void PageView::inputMethodEvent(QInputMethodEvent* event) {
    if (!rows_) {
        QAbstractScrollArea::inputMethodEvent(event);
        return;
    }
    if (!event->commitString().isEmpty()) {
        TypeCharacters(RestrictToWindows1250(event->commitString()));
    }
    composing_ = event->preeditString();
    viewport()->update();
    event->accept();
    if (!event->commitString().isEmpty()) emit keyReleased();
}

void PageView::keyReleaseEvent(QKeyEvent* event) {
    QAbstractScrollArea::keyReleaseEvent(event);
    emit keyReleased();
}

QVariant PageView::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (area_ == nullptr) return QAbstractScrollArea::inputMethodQuery(query);
    // As the widget answers: the caret's line, positions counted in it, each
    // line break one character, and text around the caret up to the widget's
    // 1024 characters (whole lines, each with its break). Of a long line only
    // that much either side of the caret is given, so that a caret moving in
    // a 10 MiB line does not convert it all at every step.
    constexpr int kAround = 1024;
    const std::string_view bytes = area_->Strings(caret_.line);
    const bool longLine = bytes.size() > 4 * static_cast<std::size_t>(kAround);
    const int from = longLine ? std::max(caret_.column - kAround, 0) : 0;
    const std::size_t to =
        longLine
            ? std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(caret_.column) + kAround)
            : bytes.size();
    const QString shown = FromWindows1250(bytes.substr(static_cast<std::size_t>(from), to - from));
    const int column = caret_.column - from;
    const auto line = [this](int i) { return FromWindows1250(area_->Strings(i)); };
    const auto position = [this](TextPlace place) {
        return area_->LineIndex(place.line) - place.line + place.column;
    };
    switch (query) {
        case Qt::ImEnabled:
            return true;
        case Qt::ImCursorRectangle: {
            // At the caret's unrounded cell, as the widget has it.
            QRectF caret = CaretRect().translated(viewport()->pos());
            if (caret.isEmpty()) return caret;
            const palvero::RowSpan span = rows_->RowOfPlace(caret_);
            const int cell = std::min(caret_.column - static_cast<int>(span.start), rows_->Width());
            caret.moveLeft(viewport()->pos().x() + margin_ + cell * cellWidth_);
            return caret;
        }
        case Qt::ImFont:
            return font();
        case Qt::ImCursorPosition:
            return column;
        case Qt::ImAnchorPosition:
            return position(anchor_) - position({caret_.line, from});
        case Qt::ImSurroundingText:
            return shown;
        case Qt::ImCurrentSelection: {
            QString selected = SelectedText();
            selected.replace(u'\n', QChar::ParagraphSeparator);
            return selected;
        }
        case Qt::ImTextBeforeCursor: {
            QString before = shown.left(column);
            for (int i = caret_.line - 1; i >= 0 && from == 0 && before.size() < kAround; --i) {
                before.prepend(line(i) + u'\n');
            }
            return before;
        }
        case Qt::ImTextAfterCursor: {
            QString after = shown.mid(column);
            const bool toLineEnd = to == bytes.size();
            for (int i = caret_.line + 1;
                 i < area_->AllLinesCount() && toLineEnd && after.size() < kAround; ++i) {
                after += u'\n' + line(i);
            }
            return after;
        }
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void PageView::PaintComposition(QPainter& painter) {
    if (composing_.isEmpty()) return;
    const QRect caret = CaretRect();
    if (caret.isEmpty()) return;
    // Over the cells behind the caret, underlined, as long as it lasts.
    const QRectF cells(caret.left(), caret.top(), composing_.size() * cellWidth_, rowHeight_);
    painter.fillRect(cells, palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QPointF(cells.left(), cells.top() + ascent_), composing_);
    painter.drawLine(QPointF(cells.left(), cells.bottom() - 1),
                     QPointF(cells.right(), cells.bottom() - 1));
}

QMenu* PageView::CreateStandardContextMenu() {
    auto* menu = new QMenu(this);
    // Qt's own items, named, titled and pictured as in its text widgets'
    // menus, so that they read the same in Polish.
    const bool showKeys =
        !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) &&
        QGuiApplication::styleHints()->showShortcutsInContextMenus();
    const auto add = [&](const char* name, const char* text, QKeySequence::StandardKey key,
                         bool enabled, void (PageView::*slot)()) {
        QString title = QCoreApplication::translate("QWidgetTextControl", text);
        if (showKeys && key != QKeySequence::UnknownKey) {
            title += u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
        }
        QAction* action = menu->addAction(title);
        action->setObjectName(QLatin1String(name));
        const QIcon icon = QIcon::fromTheme(QLatin1String(name));
        if (!icon.isNull()) action->setIcon(icon);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this,
                [this, slot] { RunHandler([&] { (this->*slot)(); }); });
    };
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    const bool empty = area_ == nullptr || (area_->AllLinesCount() == 1 && LineLength(0) == 0);
    add("edit-undo", "&Undo", QKeySequence::Undo, CanUndo(), &PageView::undoStep);
    add("edit-redo", "&Redo", QKeySequence::Redo, CanRedo(), &PageView::redoStep);
    menu->addSeparator();
    add("edit-cut", "Cu&t", QKeySequence::Cut, HasSelection(), &PageView::cut);
    add("edit-copy", "&Copy", QKeySequence::Copy, HasSelection(), &PageView::copy);
    add("edit-paste", "&Paste", QKeySequence::Paste,
        area_ != nullptr && clipboard != nullptr && !clipboard->text().isEmpty(), &PageView::paste);
    add("edit-delete", "Delete", QKeySequence::UnknownKey, HasSelection(),
        &PageView::deleteSelection);
    menu->addSeparator();
    add("select-all", "Select All", QKeySequence::SelectAll, !empty, &PageView::SelectAll);
    return menu;
}

void PageView::deleteSelection() {
    if (HasSelection()) RunAsOneStep([this] { ReplaceSelection({}); });
}

void PageView::contextMenuEvent(QContextMenuEvent* event) {
    if (!rows_) return;
    TextPlace place = caret_;
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // From the keyboard the menu opens below the caret.
        at = viewport()->mapToGlobal(CaretRect().bottomLeft());
    } else {
        place = PlaceAt(event->pos());
    }
    QMenu* menu = CreateStandardContextMenu();
    if (onContextMenu) RunHandler([&] { onContextMenu(*menu, place); });
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}
