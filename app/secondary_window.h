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

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
