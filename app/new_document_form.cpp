#include "new_document_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

#include "error_display.h"
#include "form1.h"
#include "memo.h"
#include "memo_editing_area.h"
#include "new_text.h"
#include "one_line_field.h"
#include "text_conversion.h"
#include "text_fit.h"
#include "windows.h"

TNewDocumentForm::TNewDocumentForm(QWidget* parent) : SecondaryWindow(parent) {
    setWindowTitle(QStringLiteral("Nowy tekst"));
    setFont(WindowFont());
    resize(273, 95);

    Label1 =
        new QLabel(QStringLiteral("Proszę wprowadzić maksymalnie 5-cyfrowy numer pliku."), this);
    Label1->setGeometry(8, 8, 262, 13);
    Label2 = new QLabel(QStringLiteral("Numer pliku:"), this);
    Label2->setGeometry(8, 32, 59, 13);
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(72, 32, 193, 21);
    Edit1->setAccessibleName(QStringLiteral("Numer pliku:"));
    // Every entry is accepted, however long.
    Edit1->setMaxLength(std::numeric_limits<int>::max());
    Label2->setBuddy(Edit1);
    KeepOneLine(Edit1);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setGeometry(8, 64, 257, 25);
    BitBtn1->setAutoDefault(false);
    setTabOrder(Edit1, BitBtn1);
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { RunHandler([this] { BitBtn1Click(); }); });
    Edit1->setFocus();
    FitTexts(this);
}

void TNewDocumentForm::BitBtn1Click() {
    NewText();
    // The operator goes on typing the text just started.
    Form1->activateWindow();
    Form1->Memo1->setFocus();
}

// Starts a text: names it after the number and adds its first line behind
// whatever the area holds. Every entry is accepted; the field keeps it.
void TNewDocumentForm::NewText() {
    // The area holds single-byte text, so the number is taken as the area
    // would hold it, and the file name is made of the same characters.
    const std::string number = palvero::TextNumber(ToWindows1250(Edit1->text()));
    Form1->CurrentFileName = FromWindows1250(palvero::TextFileName(number));
    Form1->Area().Add(palvero::TextFirstLine(number));
    close();
}
