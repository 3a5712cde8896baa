#pragma once

#include <QDialog>

// The base of "Nowy tekst", "Nowy zestaw" and "O programie": a dialog to
// assistive technology, yet shown modeless, created once and hidden by
// closing. Esc does nothing; Enter presses a button only where one is made
// the default, so every other push button must turn its auto-default off.
class SecondaryWindow : public QDialog {
    Q_OBJECT
public:
    explicit SecondaryWindow(QWidget* parent, Qt::WindowFlags flags = Qt::Dialog);

    // Shows the window modeless and brings it to the front; the first
    // showing centres it on the window it belongs to, later ones leave it
    // where it was. Shown from hidden, its first enabled field takes the
    // focus with its entry selected.
    void showAndRaise();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool shownBefore_ = false;
};
