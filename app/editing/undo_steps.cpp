/*
 * Keeps a map from the document's undo count to the selections around each step, so that undo and
 * redo can restore them. A step enters it through Apply, or through StepStarting and StepEnded,
 * which must enclose the program's edit block; both ways end in Recorded. Undo and Redo let the
 * widget move first, then look the step up by the lower of the two counts.
 */
#include "undo_steps.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

UndoSteps& UndoSteps::Of(QPlainTextEdit* widget) {
    if (auto* steps = widget->findChild<UndoSteps*>(QString(), Qt::FindDirectChildrenOnly)) {
        return *steps;
    }
    return *new UndoSteps(widget);
}

UndoSteps::UndoSteps(QPlainTextEdit* widget) : QObject(widget), widget_(widget) {}

UndoSteps::Selection UndoSteps::Current() const {
    const QTextCursor cursor = widget_->textCursor();
    return {cursor.anchor(), cursor.position()};
}

void UndoSteps::Show(const Selection& selection) {
    const int end = widget_->document()->characterCount() - 1;
    QTextCursor cursor = widget_->textCursor();
    cursor.setPosition(std::clamp(selection.anchor, 0, end));
    cursor.setPosition(std::clamp(selection.position, 0, end), QTextCursor::KeepAnchor);
    widget_->setTextCursor(cursor);
}

// The step is stored under the count it started from: with steps at 0, 3 and 5, undoing to 3 and
// editing again drops 3 and 5, then stores the new 3.
bool UndoSteps::Recorded(int stepsBefore, const Selection& before) {
    // Counted in the document's own commands, several to a step.
    if (widget_->document()->availableUndoSteps() <= stepsBefore) return false;  // no change
    // A new step drops the steps that could have been redone.
    steps_.erase(steps_.lower_bound(stepsBefore), steps_.end());
    steps_[stepsBefore] = {before, Current()};
    return true;
}

void UndoSteps::Apply(const std::function<void(QTextCursor&)>& edit) {
    const bool join = std::exchange(joinNext_, false);
    const int stepsBefore = widget_->document()->availableUndoSteps();
    const Selection before = Current();
    QTextCursor cursor = widget_->textCursor();
    if (join) {
        cursor.joinPreviousEditBlock();
    } else {
        cursor.beginEditBlock();
    }
    edit(cursor);
    cursor.endEditBlock();
    // The selection after the step is read back from the widget below, so the widget must have the
    // cursor first.
    widget_->setTextCursor(cursor);
    widget_->ensureCursorVisible();
    if (!join) {
        Recorded(stepsBefore, before);
    } else if (!steps_.empty() && steps_.rbegin()->first < stepsBefore) {
        steps_.rbegin()->second.after = Current();
    }
}

void UndoSteps::JoinNextToPrevious() {
    // Had the program's edits changed nothing, joining would merge the next edit into an older
    // step.
    joinNext_ = lastStepMade_;
}

void UndoSteps::StepStarting() {
    lastStepMade_ = false;
    startingCount_ = widget_->document()->availableUndoSteps();
    startingSelection_ = Current();
}

void UndoSteps::StepEnded() {
    if (startingCount_ < 0) return;
    lastStepMade_ = Recorded(startingCount_, startingSelection_);
    startingCount_ = -1;
}

void UndoSteps::Undo() {
    const int before = widget_->document()->availableUndoSteps();
    widget_->undo();
    const int after = widget_->document()->availableUndoSteps();
    if (after >= before) return;
    // A step that took the count from 4 to 7 returns it to 4 when undone, so 4 finds it here, and
    // in Redo as the count beforehand.
    if (const auto step = steps_.find(after); step != steps_.end()) Show(step->second.before);
}

void UndoSteps::Redo() {
    const int before = widget_->document()->availableUndoSteps();
    widget_->redo();
    if (widget_->document()->availableUndoSteps() <= before) return;
    if (const auto step = steps_.find(before); step != steps_.end()) Show(step->second.after);
}

void UndoSteps::TakeOverMenu(QMenu& menu) {
    // Qt names the items of its standard menu after their icons.
    const struct {
        const char* name;
        void (UndoSteps::*step)();
    } items[] = {{"edit-undo", &UndoSteps::Undo}, {"edit-redo", &UndoSteps::Redo}};
    for (const auto& item : items) {
        QAction* action = menu.findChild<QAction*>(QLatin1String(item.name));
        if (action == nullptr) continue;
        // With its old connection left in place, one click would also run Qt's own undo and go
        // back twice.
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, item.step);
    }
}

void UndoSteps::Forget() {
    widget_->document()->clearUndoRedoStacks();
    // The counts start again from 0, where entries left over would be taken for new steps.
    steps_.clear();
    joinNext_ = false;
    lastStepMade_ = false;
}

void ApplyKeyCharacter(QTextCursor& cursor, QChar key) {
    if (key == u'\r') {
        cursor.insertBlock();
    } else if (key == u'\b') {
        if (cursor.hasSelection()) {
            cursor.removeSelectedText();
        } else {
            cursor.deletePreviousChar();
        }
    } else {
        cursor.insertText(QString(key));
    }
}
