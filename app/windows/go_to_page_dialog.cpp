/*
 * Asks for a page number and emits pageChosen only for one from 0 to lastPage_. ask() sets the
 * range, fills the field and returns at once; the answer comes later through accept(), which
 * checks it. The label and the check both take their limit from showRange, so they agree.
 */
#include "go_to_page_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs.h"
#include "one_line_field.h"
#include "window_fonts.h"

GoToPageDialog::GoToPageDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Przejdź do strony"));
    setFont(WindowFont());
    // The text stays as it was while the operator chooses; nothing else to
    // do meanwhile.
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("pageLabel"));
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("pageField"));
    label_->setBuddy(field_);
    KeepOneLine(field_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(label_);
    layout->addWidget(field_);
    layout->addWidget(buttons);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    // Gives the label and the accessible name a text before the first ask().
    showRange(0);
    connect(buttons, &QDialogButtonBox::accepted, this, &GoToPageDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GoToPageDialog::reject);
}

void GoToPageDialog::ask(int lastPage, int currentPage) {
    showRange(lastPage);
    // Never offers a page beyond the range: with the caret on page 7 and a last page of 5, the
    // field shows 5.
    field_->setText(QString::number(std::min(currentPage, lastPage)));
    field_->selectAll();
    field_->setFocus();
    show();
    raise();
    activateWindow();
}

void GoToPageDialog::showRange(int lastPage) {
    lastPage_ = lastPage;
    const QString range = QStringLiteral("Numer strony (0–%1):").arg(lastPage);
    label_->setText(range);
    field_->setAccessibleName(range);
}

void GoToPageDialog::accept() {
    bool isNumber = false;
    // Empty text, "3a" or a number too big for an int clears isNumber; "-1" parses and is refused
    // by the range test.
    const int page = field_->text().trimmed().toInt(&isNumber);
    if (!isNumber || page < 0 || page > lastPage_) {
        Dialogs().ShowMessage(
            this, QStringLiteral("Numer strony musi być liczbą od 0 do %1.").arg(lastPage_));
        field_->setFocus();
        // The refused entry stays selected, so typing replaces it.
        field_->selectAll();
        return;
    }
    // Closes the dialog before emitting: it is window-modal, and the main window's handler
    // activates that window and moves the focus to its text.
    QDialog::accept();
    emit pageChosen(page);
}
