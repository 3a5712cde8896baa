#include "windows.h"

#include <QFont>
#include <QWidget>

#include "form1.h"

TForm1* Form1 = nullptr;
TNewDocumentForm* NewDocumentForm = nullptr;
TAboutBox* AboutBox = nullptr;
TForm4* Form4 = nullptr;

void ShowSecondaryWindow(QWidget* window) {
    if (!window->property("palveroShown").toBool()) {
        window->setProperty("palveroShown", true);
        if (Form1) {
            const QRect main = Form1->frameGeometry();
            QRect frame = window->frameGeometry();
            frame.moveCenter(main.center());
            window->move(frame.topLeft());
        }
    }
    window->show();
    window->raise();
    window->activateWindow();
}

QFont EditingAreaFont() {
    QFont font(QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(19);
    return font;
}

QFont WindowFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}
