/*
 * Lays out a prompt, a number field and one button, and hands the typed entry on through
 * numberGiven. The field takes one line of any length and nothing checks for digits, so a
 * connected slot must cope with letters, spaces or an empty entry.
 */
#include "new_text_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

#include "one_line_field.h"
#include "text_fit.h"
#include "window_fonts.h"

NewTextDialog::NewTextDialog(QWidget* parent) : SecondaryWindow(parent) {
    setWindowTitle(QStringLiteral("Nowy tekst"));
    setFont(WindowFont());
    resize(273, 95);

    auto* prompt =
        new QLabel(QStringLiteral("Proszę wprowadzić maksymalnie 5-cyfrowy numer pliku."), this);
    prompt->setGeometry(8, 8, 262, 13);
    auto* numberLabel = new QLabel(QStringLiteral("Numer pliku:"), this);
    numberLabel->setGeometry(8, 32, 59, 13);
    numberField_ = new QLineEdit(this);
    numberField_->setObjectName(QStringLiteral("numberField"));
    numberField_->setGeometry(72, 32, 193, 21);
    numberField_->setAccessibleName(QStringLiteral("Numer pliku:"));
    // Every entry is accepted, however long.
    numberField_->setMaxLength(std::numeric_limits<int>::max());
    numberLabel->setBuddy(numberField_);
    KeepOneLine(numberField_);
    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setGeometry(8, 64, 257, 25);
    okButton->setAutoDefault(false);
    setTabOrder(numberField_, okButton);
    // The window closes before the signal goes out, so slots connected directly run with it
    // already hidden; closing leaves the field's text in place.
    connect(okButton, &QPushButton::clicked, this, [this] {
        close();
        emit numberGiven(numberField_->text());
    });
    numberField_->setFocus();
    FitTexts(this);
}
