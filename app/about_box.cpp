/*
 * Builds a small dialog of fixed size: a sunken panel with the icon and three labels, and below it
 * the one button, which closes the window. The constructor places everything by hand in pixels,
 * and Qt's parent ownership deletes the widgets with the dialog.
 */
#include "about_box.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "text_fit.h"
#include "windows.h"

TAboutBox::TAboutBox(QWidget* parent)
    : SecondaryWindow(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                  Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    setWindowTitle(QStringLiteral("O programie"));
    // Set before the labels exist: they inherit it, and the bold copy made below starts from it.
    setFont(WindowFont());
    setFixedSize(298, 116);

    Panel1 = new QFrame(this);
    Panel1->setGeometry(8, 8, 281, 73);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setGeometry(8, 8, 65, 57);
    ProgramIcon->setPixmap(QIcon(QStringLiteral(":/icons/palvero.svg")).pixmap(QSize(65, 57)));
    // QIcon may give a smaller pixmap than asked for; scaling makes it fill the label.
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setAccessibleName(QStringLiteral("Palvero"));

    ProductName = new QLabel(QStringLiteral("Palvero"), Panel1);
    QFont bold = font();
    bold.setBold(true);
    ProductName->setFont(bold);
    ProductName->move(88, 16);
    ProductName->adjustSize();

    Version = new QLabel(QStringLiteral("wersja 1.0"), Panel1);
    Version->move(160, 16);
    Version->adjustSize();

    Copyright = new QLabel(QStringLiteral("Autorzy: zespół Palvero"), Panel1);
    Copyright->move(88, 32);
    Copyright->adjustSize();

    OKButton = new QPushButton(QStringLiteral("Zamknij"), this);
    // Ends at 7 + 282 = 289, level with the panel's right edge at 8 + 281.
    OKButton->setGeometry(7, 84, 282, 25);
    // The one default button of the secondary windows: Enter presses it.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
    FitTexts(this);
}

void TAboutBox::OKButtonClick() {
    close();
}
