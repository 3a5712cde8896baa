#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// "Nowy tekst": asks for a text number and starts that text. A plain window,
// so Enter in the field does not press "OK".
class TNewDocumentForm : public QWidget {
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
