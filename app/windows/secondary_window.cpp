#include "secondary_window.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "window_placement.h"

namespace {

// The first enabled field in the window's tab order, or nullptr.
QLineEdit* FirstField(QWidget* window) {
    for (QWidget* widget = window->nextInFocusChain(); widget != window;
         widget = widget->nextInFocusChain()) {
        auto* field = qobject_cast<QLineEdit*>(widget);
        if (field && field->window() == window && field->isEnabled() &&
            field->isVisibleTo(window) && (field->focusPolicy() & Qt::TabFocus)) {
            return field;
        }
    }
    return nullptr;
}

}  // namespace

SecondaryWindow::SecondaryWindow(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

void SecondaryWindow::showAndRaise() {
    // Shown from hidden, the window starts at its first field, whatever was
    // clicked last time, with the entry selected so that typing replaces
    // it. A window already shown only comes to the front, its focus kept.
    if (!isVisible()) {
        if (QLineEdit* field = FirstField(this)) {
            field->setFocus(Qt::TabFocusReason);
            field->selectAll();
        }
    }
    ShowAndRaiseCentredOnce(*this, shownBefore_);
}

void SecondaryWindow::keyPressEvent(QKeyEvent* event) {
    // A dialog would close on Esc; these windows have no cancel.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
