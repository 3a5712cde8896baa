#pragma once

#include <QObject>
#include <functional>

#include "text/editing_area.h"
#include "text/memory_editing_area.h"

namespace palvero {
class LineChangeObserver;
}  // namespace palvero

// The editing area as the window's document sees it: the core's interface
// and what a window adds to it (a selection, scrolling, the program's edits
// as one undo step, the operator's edits told). Two implementations: over
// QPlainTextEdit (WidgetEditingArea) and over our own view of the line
// store (ViewEditingArea), held to the same tests.
class WindowEditingArea : public QObject, public palvero::EditingArea {
    Q_OBJECT
public:
    using QObject::QObject;

    // Every line, read in place: what a save writes and a fingerprint reads.
    virtual const palvero::MemoryEditingArea& Store() const = 0;
    // Told of every change of the lines, the operator's included.
    virtual void SetObserver(palvero::LineChangeObserver* observer) = 0;

    // The upper end of the selection; SelStart() when nothing is selected.
    virtual int SelEnd() const = 0;
    // Selects [start, end), offsets as SelStart() counts them, with the
    // caret at the end, and scrolls the range into view.
    virtual void Select(int start, int end) = 0;
    // Scrolls the view so that `line` is its top row, as far as the text
    // reaches below it.
    virtual void ShowLineAtTop(int line) = 0;
    // Runs the program's edits of one handler as one undo step. `applyKey`,
    // if given (from the typing hook), then applies the operator's key as
    // part of the same step.
    virtual void RunAsOneEdit(const std::function<void()>& programEdits,
                              const std::function<void()>& applyKey = {}) = 0;

signals:
    // The operator changed the text (a key, a paste, a drop, a composed
    // text, undo); the lines already hold the change.
    void operatorEdited();
};
