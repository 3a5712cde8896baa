#pragma once

#include <QPlainTextEdit>
#include <functional>

// The editing area's widget. Character keys (printable ones, Enter,
// Backspace) run the key-press handler before the widget applies them; key
// and mouse releases run their handlers after. Typed, pasted and composed
// text is cut down to what Windows-1250 can hold, as in a single-byte edit
// control.
class Memo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit Memo(QWidget* parent = nullptr);

    // Runs before a character key is applied; `applyKey` applies it. The
    // handler decides how the key joins its own edits.
    std::function<void(QChar key, const std::function<void()>& applyKey)> onKeyPress;
    std::function<void()> onKeyUp;
    std::function<void()> onMouseUp;

    // Whether a key event yields a character of its own.
    static bool IsCharacterKey(const QKeyEvent& event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
};
