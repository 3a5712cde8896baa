#pragma once

#include <QObject>
#include <functional>
#include <map>

class QMenu;
class QPlainTextEdit;
class QTextCursor;

// The operator's undo steps in the editing area's widget. Qt merges
// consecutive insertions into one undo command and gives back only a caret
// position on undo, so a run of typing went away at once and a replaced
// selection came back unselected. Each step made here is an edit block of
// its own, and its selection before and after is kept, so that undo and redo
// take exactly one step and put the selection back as it was.
class UndoSteps : public QObject {
    Q_OBJECT
public:
    // The steps of a widget, created with it on first use.
    static UndoSteps& Of(QPlainTextEdit* widget);

    // Applies `edit` at the widget's caret as one undo step, through a cursor
    // of our own (the widget must not lay out text inside an open edit
    // block); the widget's caret follows once the step has ended.
    void Apply(const std::function<void(QTextCursor&)>& edit);
    // The next Apply joins the step that the program's edits just made, if
    // they changed anything.
    void JoinNextToPrevious();

    // Around a step the program makes with an edit block of its own.
    void StepStarting();
    void StepEnded();

    void Undo();
    void Redo();
    // The undo and redo items of the widget's standard context menu take
    // these steps instead of the document's own.
    void TakeOverMenu(QMenu& menu);
    // A new text: nothing before it can be undone.
    void Forget();

private:
    explicit UndoSteps(QPlainTextEdit* widget);
    struct Selection {
        int anchor = 0;
        int position = 0;
    };
    struct Step {
        Selection before;
        Selection after;
    };
    Selection Current() const;
    void Show(const Selection& selection);
    bool Recorded(int stepsBefore, const Selection& before);

    QPlainTextEdit* widget_;
    // Keyed by the number of the document's undo commands in front of the step.
    std::map<int, Step> steps_;
    bool joinNext_ = false;
    bool lastStepMade_ = false;
    int startingCount_ = -1;
    Selection startingSelection_;
};

// Applies a character key at a cursor: Enter "\r" starts a new line,
// Backspace "\b" removes the selection or the character in front, any other
// character replaces the selection.
void ApplyKeyCharacter(QTextCursor& cursor, QChar key);
