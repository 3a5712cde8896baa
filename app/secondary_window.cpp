#include "secondary_window.h"

#include <QKeyEvent>

SecondaryWindow::SecondaryWindow(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

void SecondaryWindow::keyPressEvent(QKeyEvent* event) {
    // A dialog would close on Esc; these windows have no cancel.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
