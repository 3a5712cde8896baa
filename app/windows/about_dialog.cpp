/*
 * Lays out a small fixed-size dialog by pixel coordinates: a sunken panel holding the icon and
 * three labels, with the closing button beneath it. The constructor does all the work, and
 * FitTexts runs last, when every text and font is set.
 */
#include "about_dialog.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "text_fit.h"
#include "window_fonts.h"

AboutDialog::AboutDialog(QWidget* parent)
    : SecondaryWindow(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                  Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    setWindowTitle(QStringLiteral("O programie"));
    setFont(WindowFont());
    setFixedSize(298, 116);

    auto* panel = new QFrame(this);
    panel->setGeometry(8, 8, 281, 73);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);

    auto* icon = new QLabel(panel);
    icon->setGeometry(8, 8, 65, 57);
    // The pixmap may come out smaller than the size asked for, so the label scales it to fill its
    // box.
    icon->setPixmap(QIcon(QStringLiteral(":/icons/palvero.svg")).pixmap(QSize(65, 57)));
    icon->setScaledContents(true);
    icon->setAccessibleName(QStringLiteral("Palvero"));

    auto* productName = new QLabel(QStringLiteral("Palvero"), panel);
    productName->setObjectName(QStringLiteral("productName"));
    // Copied from the dialog's font set above, so the name differs from the other labels only in
    // weight.
    QFont bold = font();
    bold.setBold(true);
    productName->setFont(bold);
    // Coordinates are the panel's: the icon ends at 8 + 65 = 73, so 88 leaves a gap of 15 pixels.
    productName->move(88, 16);
    productName->adjustSize();

    // The project's version, the same that --version prints.
    auto* version = new QLabel(QStringLiteral("wersja " PALVERO_VERSION), panel);
    version->setObjectName(QStringLiteral("version"));
    version->move(160, 16);
    version->adjustSize();

    auto* authors = new QLabel(QStringLiteral("Autorzy: zespół Palvero"), panel);
    authors->move(88, 32);
    authors->adjustSize();

    auto* closeButton = new QPushButton(QStringLiteral("Zamknij"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setGeometry(7, 84, 282, 25);
    // The one default button of the secondary windows: Enter presses it.
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    FitTexts(this);
}
