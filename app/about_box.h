#pragma once

#include "secondary_window.h"

class QFrame;
class QLabel;
class QPushButton;

// "O programie": the program's name, version and author. Enter presses
// "Zamknij"; Esc does nothing.
class TAboutBox : public SecondaryWindow {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    void OKButtonClick();

    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Copyright = nullptr;
    QPushButton* OKButton = nullptr;
};
