#include "windows.h"

#include <QFont>
#include <QLineEdit>
#include <QWidget>

#include "form1.h"

TForm1* Form1 = nullptr;
TNewDocumentForm* NewDocumentForm = nullptr;
TAboutBox* AboutBox = nullptr;
TForm4* Form4 = nullptr;

namespace {

// The first enabled field in the window's tab order, or nullptr.
QLineEdit* FirstField(QWidget* window) {
    for (QWidget* widget = window->nextInFocusChain(); widget != window;
         widget = widget->nextInFocusChain()) {
        auto* field = qobject_cast<QLineEdit*>(widget);
        if (field && field->window() == window && field->isEnabled() &&
            field->isVisibleTo(window) && (field->focusPolicy() & Qt::TabFocus)) {
            return field;
        }
    }
    return nullptr;
}

}  // namespace

void ShowSecondaryWindow(QWidget* window) {
    // Shown from hidden, the window starts at its first field, whatever was
    // clicked last time, with the entry selected so that typing replaces
    // it. A window already shown only comes to the front, its focus kept.
    if (!window->isVisible()) {
        if (QLineEdit* field = FirstField(window)) {
            field->setFocus(Qt::TabFocusReason);
            field->selectAll();
        }
    }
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
