#pragma once

#include <QPlainTextEdit>
#include <cstddef>
#include <functional>

// Rows of a line up to this long are broken at spaces. The widget's breaking
// at spaces takes time quadratic in a line's length (a file of megabytes in
// one line would take hours to show), so while the text holds a longer line
// the editing area has the widget break rows anywhere.
inline constexpr std::size_t kLongestWordWrappedLine = 4096;

// The editing area's widget. Character keys (printable ones, Enter,
// Backspace) run the key-press handler before the widget applies them; key
// and mouse releases run their handlers after. Text an input method commits
// goes the same way, one character at a time. Typed, pasted and composed
// text is cut down to what Windows-1250 can hold, as in a single-byte edit
// control, and every line break in it is one line break. Each key, paste and
// deletion is one undo step, and every way of undoing (keys, context menu,
// undoStep()) takes those steps.
class PageTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit PageTextEdit(QWidget* parent = nullptr);

    // Runs before a character key is applied and decides how: `applyKey`
    // applies it as an undo step of its own (see
    // UndoSteps::JoinNextToPrevious). A hook, not a signal, as it runs the key.
    std::function<void(const std::function<void()>& applyKey)> onKeyPress;

    // Whether a key event yields a character of its own.
    static bool IsCharacterKey(const QKeyEvent& event);

public slots:
    // Undo and redo one of the operator's steps, with the selection the step
    // started or ended with. They stand in for the widget's own undo() and
    // redo(), which would lose the selection and merge steps.
    void undoStep();
    void redoStep();

signals:
    // A key was released, or an input method's text went in: the caret may
    // have moved.
    void keyReleased();
    // A mouse button was released over the text.
    void mouseReleased();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Not for this widget: they skip the operator's steps.
    using QPlainTextEdit::redo;
    using QPlainTextEdit::undo;

    // Each character as a key of its own, through the key-press handler.
    void TypeCharacters(const QString& characters);
    // Keys that delete text without yielding a character; false for others.
    bool ApplyDeletionKey(const QKeyEvent& event);
};
