#pragma once

#include "secondary_window.h"

class QLabel;
class QLineEdit;
class QPushButton;

// "Nowy tekst": asks for a text number and starts that text. "OK" is no
// default button, so Enter in the field does not press it.
class TNewDocumentForm : public SecondaryWindow {
    Q_OBJECT
public:
    explicit TNewDocumentForm(QWidget* parent = nullptr);

    void NewText();
    void BitBtn1Click();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
};
