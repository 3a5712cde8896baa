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
// deletion is one undo step.
class PageTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit PageTextEdit(QWidget* parent = nullptr);

    // Runs before a character key is applied; `applyKey` applies it as an
    // undo step of its own (see UndoSteps::JoinNextToPrevious).
    std::function<void(const std::function<void()>& applyKey)> onKeyPress;
    std::function<void()> onKeyUp;
    std::function<void()> onMouseUp;

    // Whether a key event yields a character of its own.
    static bool IsCharacterKey(const QKeyEvent& event);

    // Undo and redo one step, with the selection the step started or ended with.
    void Undo();
    void Redo();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // Each character as a key of its own, through the key-press handler.
    void TypeCharacters(const QString& characters);
    // Keys that delete text without yielding a character; false for others.
    bool ApplyDeletionKey(const QKeyEvent& event);
};
