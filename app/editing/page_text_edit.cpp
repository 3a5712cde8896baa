#include "page_text_edit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextDocument>

#include "error_display.h"
#include "row_layout.h"
#include "text_conversion.h"
#include "undo_steps.h"

PageTextEdit::PageTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    auto* rows = new QTextDocument(this);
    rows->setDocumentLayout(new RowLayout(rows));
    rows->documentLayout()->setPaintDevice(viewport());
    rows->setDefaultFont(font());
    setDocument(rows);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Rows break at spaces; the editing area switches to breaking anywhere
    // while the text holds a line too long for that.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Tab moves the focus; it is never a character of the text.
    setTabChangesFocus(true);
    setAccessibleName(QStringLiteral("Tekst"));
}

namespace {

bool IsEnterKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

}  // namespace

bool PageTextEdit::IsCharacterKey(const QKeyEvent& event) {
    if (IsEnterKey(event)) {
        // Shift+Enter would be a line separator to the widget; to the text it
        // is Enter. With Ctrl, Alt or Meta it is no character at all.
        return !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    }
    const QString text = event.text();
    if (text.isEmpty()) return false;
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
    const QChar c = text.front();
    return c == u'\b' || c.isPrint() || c.unicode() >= 0x80;
}

void PageTextEdit::undoStep() {
    UndoSteps::Of(this).Undo();
}

void PageTextEdit::redoStep() {
    UndoSteps::Of(this).Redo();
}

void PageTextEdit::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (event->matches(QKeySequence::Undo)) {
        undoStep();
    } else if (event->matches(QKeySequence::Redo) ||
               // Ctrl+Y as on every other desktop, whatever this one's redo key is.
               (event->key() == Qt::Key_Y &&
                (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier)) {
        redoStep();
    } else if (IsCharacterKey(*event)) {
        if (IsEnterKey(*event)) {
            TypeCharacters(QStringLiteral("\r"));
        } else if (event->text().front() == u'\b') {
            TypeCharacters(QStringLiteral("\b"));
        } else {
            TypeCharacters(RestrictToWindows1250(event->text()));
        }
    } else if (IsEnterKey(*event)) {
        // Ctrl, Alt or Meta with Enter: nothing goes in.
    } else if (!ApplyDeletionKey(*event)) {
        QPlainTextEdit::keyPressEvent(event);
    }
}

void PageTextEdit::TypeCharacters(const QString& characters) {
    for (QChar c : characters) {
        // A line break inside committed or pasted text is Enter.
        const QChar key = c == u'\n' ? QChar(u'\r') : c;
        const auto apply = [this, key] {
            UndoSteps::Of(this).Apply(
                [key](QTextCursor& cursor) { ApplyKeyCharacter(cursor, key); });
        };
        if (onKeyPress) {
            RunHandler([&] { onKeyPress(apply); });
        } else {
            apply();
        }
    }
}

bool PageTextEdit::ApplyDeletionKey(const QKeyEvent& event) {
    if (isReadOnly()) return false;
    std::function<void(QTextCursor&)> edit;
    if (event.matches(QKeySequence::Delete)) {
        edit = [](QTextCursor& cursor) { cursor.deleteChar(); };
    } else if (event.matches(QKeySequence::DeleteStartOfWord)) {
        edit = [](QTextCursor& cursor) {
            if (!cursor.hasSelection())
                cursor.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        };
    } else if (event.matches(QKeySequence::DeleteEndOfWord)) {
        edit = [](QTextCursor& cursor) {
            if (!cursor.hasSelection())
                cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        };
    } else if (event.matches(QKeySequence::Cut)) {
        if (!textCursor().hasSelection()) return true;
        copy();
        edit = [](QTextCursor& cursor) { cursor.removeSelectedText(); };
    } else {
        return false;
    }
    UndoSteps::Of(this).Apply(edit);
    return true;
}

void PageTextEdit::keyReleaseEvent(QKeyEvent* event) {
    QPlainTextEdit::keyReleaseEvent(event);
    emit keyReleased();
}

void PageTextEdit::mouseReleaseEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseReleaseEvent(event);
    emit mouseReleased();
}

// Pasted and dropped text goes in as one step, without passing the key
// handler: a paste is no typed key.
void PageTextEdit::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText()) return;
    const QString text = RestrictToWindows1250(source->text());
    UndoSteps::Of(this).Apply([&text](QTextCursor& cursor) { cursor.insertText(text); });
}

// Committed text is typed, character by character, and released once; the
// text being composed is shown as the input method has it.
void PageTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (event->commitString().isEmpty()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // The composition ends before its result is typed.
    QInputMethodEvent endComposition;
    QPlainTextEdit::inputMethodEvent(&endComposition);
    TypeCharacters(RestrictToWindows1250(event->commitString()));
    if (!event->preeditString().isEmpty()) {
        QInputMethodEvent composing(event->preeditString(), event->attributes());
        QPlainTextEdit::inputMethodEvent(&composing);
    }
    event->accept();
    emit keyReleased();
}

// Qt's own menu, as the widget shows it, with its undo and redo taking our
// steps.
void PageTextEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu(event->pos());
    if (!menu) return;
    UndoSteps::Of(this).TakeOverMenu(*menu);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
