#include "new_document_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "error_display.h"
#include "windows.h"

TNewDocumentForm::TNewDocumentForm(QWidget* parent) : QWidget(parent, Qt::Dialog) {
    setWindowTitle(QStringLiteral("Nowy tekst"));
    setFont(WindowFont());
    resize(273, 95);

    Label1 = new QLabel(QStringLiteral("Proszę wprowadzić maksymalnie 5-cyfrowy numer pliku."), this);
    Label1->setGeometry(8, 8, 262, 13);
    Label2 = new QLabel(QStringLiteral("Numer pliku:"), this);
    Label2->setGeometry(8, 32, 59, 13);
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(72, 32, 193, 21);
    Edit1->setAccessibleName(QStringLiteral("Numer pliku:"));
    Label2->setBuddy(Edit1);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setGeometry(8, 64, 257, 25);
    BitBtn1->setAutoDefault(false);
    setTabOrder(Edit1, BitBtn1);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { RunHandler([this] { BitBtn1Click(); }); });
    Edit1->setFocus();
}

void TNewDocumentForm::BitBtn1Click() { NewText(); }

void TNewDocumentForm::NewText() {}
