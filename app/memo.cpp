/*
 * Feeds keys, pasted text and input-method commits to the plain-text editor through filters. A
 * character key is rebuilt as a second event, and that copy takes effect only when onKeyPress
 * calls the function it is given. Other keys, or all keys while no handler is set, go straight to
 * the base class. Pasted and composed text is filtered too, but does not run onKeyPress.
 */
#include "memo.h"

#include <QKeyEvent>
#include <QMimeData>

#include "error_display.h"
#include "text_conversion.h"

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent) {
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

bool Memo::IsCharacterKey(const QKeyEvent& event) {
    const QString text = event.text();
    if (text.isEmpty()) return false;
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
    const QChar c = text.front();
    // Control characters other than Enter and Backspace fail here: Tab, Esc and Delete (0x7F) are
    // neither printable nor 0x80 and above.
    return c == u'\r' || c == u'\b' || c.isPrint() || c.unicode() >= 0x80;
}

void Memo::keyPressEvent(QKeyEvent* event) {
    if (!IsCharacterKey(*event) || !onKeyPress) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const QChar first = event->text().front();
    const QString restricted =
        (first == u'\r' || first == u'\b') ? event->text() : RestrictToWindows1250(event->text());
    // The copy lives on this stack frame, so the handler must call applyKey before it returns and
    // not keep it for later.
    QKeyEvent key(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                  event->nativeVirtualKey(), event->nativeModifiers(), restricted,
                  event->isAutoRepeat(), static_cast<quint16>(event->count()));
    RunHandler(
        [&] { onKeyPress(restricted.front(), [&] { QPlainTextEdit::keyPressEvent(&key); }); });
    // The base class saw only the copy, so the original is marked as handled here, even when the
    // handler did not apply the key.
    event->setAccepted(true);
}

void Memo::keyReleaseEvent(QKeyEvent* event) {
    QPlainTextEdit::keyReleaseEvent(event);
    if (onKeyUp) RunHandler(onKeyUp);
}

void Memo::mouseReleaseEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseReleaseEvent(event);
    if (onMouseUp) RunHandler(onMouseUp);
}

void Memo::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText()) return;
    QMimeData restricted;
    restricted.setText(RestrictToWindows1250(source->text()));
    QPlainTextEdit::insertFromMimeData(&restricted);
}

void Memo::inputMethodEvent(QInputMethodEvent* event) {
    if (event->commitString().isEmpty()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // Only the committed text is filtered; the preedit text is still being composed and passes
    // unchanged.
    QInputMethodEvent restricted(event->preeditString(), event->attributes());
    restricted.setCommitString(RestrictToWindows1250(event->commitString()),
                               event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&restricted);
}
