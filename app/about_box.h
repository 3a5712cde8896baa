#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

// "O programie": the program's name, version and author. A plain window
// rather than a dialog: Enter presses "Zamknij" and Esc does nothing.
class TAboutBox : public QWidget {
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

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
