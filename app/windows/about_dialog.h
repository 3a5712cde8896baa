#pragma once

#include "secondary_window.h"

// "O programie": the program's name, version and author. Enter presses
// "Zamknij"; Esc does nothing.
class AboutDialog : public SecondaryWindow {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
};
