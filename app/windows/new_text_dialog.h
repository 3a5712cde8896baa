#pragma once

#include "secondary_window.h"

class QLineEdit;

// "Nowy tekst": asks for a text number. "OK" is no default button, so Enter
// in the field does not press it; "OK" closes the window and gives the
// number as typed (every entry is accepted; the field keeps it).
class NewTextDialog : public SecondaryWindow {
    Q_OBJECT
public:
    explicit NewTextDialog(QWidget* parent = nullptr);

signals:
    void numberGiven(const QString& number);

private:
    QLineEdit* numberField_ = nullptr;
};
