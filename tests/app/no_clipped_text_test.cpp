#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <vector>

#include "app_fixture.h"
#include "go_to_page_dialog.h"
#include "main_window.h"
#include "pages/page_geometry.h"

namespace {

using NoClippedText = AppFixture;

// The text a widget shows as words, or an empty string.
QString ShownText(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    return QString();
}

// Where the text lies in the window.
QRect InWindow(const QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// Why the widget cannot show its whole text, or an empty string.
QString Clipping(const QWidget* widget) {
    const QString text = ShownText(widget);
    const QFontMetrics metrics(widget->font());
    QString why;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        const QRect room = label->contentsRect();
        const QRect needed =
            metrics.boundingRect(room, int(label->alignment()) | Qt::TextShowMnemonic, text);
        if (needed.width() > room.width())
            why += QStringLiteral(" width %1 < %2").arg(room.width()).arg(needed.width());
        if (needed.height() > room.height())
            why += QStringLiteral(" height %1 < %2").arg(room.height()).arg(needed.height());
    } else {
        const QSize needed = widget->sizeHint();
        if (needed.width() > widget->width())
            why += QStringLiteral(" width %1 < %2").arg(widget->width()).arg(needed.width());
        if (metrics.height() > widget->contentsRect().height())
            why += QStringLiteral(" height %1 < %2")
                       .arg(widget->contentsRect().height())
                       .arg(metrics.height());
    }
    // A parent, the window included, cuts what lies beyond its edge.
    for (const QWidget* w = widget; !w->isWindow(); w = w->parentWidget()) {
        if (!w->parentWidget()->rect().contains(w->geometry())) {
            why += QStringLiteral(" beyond the edge of its parent");
            break;
        }
    }
    return why;
}

// Every label, button and caption of every window shows its whole text in
// our fonts, at the scale factor the test runs with (CTest runs it at 1 and
// 2). The status panel cuts a long path and the set list does not scroll,
// both on purpose; the page caption is tried with its widest texts.
TEST_F(NoClippedText, EveryTextOfEveryWindowIsShownWhole) {
    for (SecondaryWindow* window : {static_cast<SecondaryWindow*>(NewTextWindow()),
                                    static_cast<SecondaryWindow*>(SetParts().window),
                                    static_cast<SecondaryWindow*>(AboutWindow())}) {
        window->showAndRaise();
    }
    // The find bar and the page dialog, with the widest range it offers.
    Window()->openFindBar();
    GoToPageWindow()->ask(99999, 0);
    QApplication::processEvents();
    const QString captions[] = {Part<QLabel>("pageCaption")->text(),
                                QString::fromUtf8(palvero::PageCaptionText(0)),
                                QString::fromUtf8(palvero::PageCaptionText(99999))};
    // Each of the find bar's outcomes, beside one of the captions.
    const QString outcomes[] = {QStringLiteral("Od początku tekstu"),
                                QStringLiteral("Od końca tekstu"),
                                QStringLiteral("Nie znaleziono")};
    QStringList clipped;
    for (int i = 0; i < 3; ++i) {
        Part<QLabel>("pageCaption")->setText(captions[i]);
        Part<QLabel>("findOutcome")->setText(outcomes[i]);
        QApplication::processEvents();
        for (QWidget* window :
             {static_cast<QWidget*>(Window()), static_cast<QWidget*>(NewTextWindow()),
              static_cast<QWidget*>(SetParts().window), static_cast<QWidget*>(AboutWindow()),
              static_cast<QWidget*>(GoToPageWindow())}) {
            for (QWidget* widget : window->findChildren<QWidget*>()) {
                if (widget == Part<QLabel>("statusText") || widget == SetParts().chosenTexts)
                    continue;
                if (!widget->isVisibleTo(window) || ShownText(widget).isEmpty()) continue;
                const QString why = Clipping(widget);
                if (!why.isEmpty()) {
                    clipped << QStringLiteral("%1: \"%2\"%3")
                                   .arg(window->windowTitle(), ShownText(widget), why);
                }
            }
        }
    }
    clipped.removeDuplicates();
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(u'\n').toStdString();
}

// Grown to show their texts, the controls of a secondary window still lie
// apart: no text covers a field, a button or another text. (The main window
// lays its guide lines and panels over each other by design.)
TEST_F(NoClippedText, SecondaryWindowsControlsLieApart) {
    QStringList overlapping;
    for (SecondaryWindow* window : {static_cast<SecondaryWindow*>(NewTextWindow()),
                                    static_cast<SecondaryWindow*>(SetParts().window),
                                    static_cast<SecondaryWindow*>(AboutWindow())}) {
        std::vector<QWidget*> controls;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (!ShownText(widget).isEmpty() || qobject_cast<QLineEdit*>(widget)) {
                controls.push_back(widget);
            }
        }
        for (size_t i = 0; i < controls.size(); ++i) {
            for (size_t j = i + 1; j < controls.size(); ++j) {
                if (InWindow(controls[i]).intersects(InWindow(controls[j]))) {
                    overlapping << QStringLiteral("%1: \"%2\" and \"%3\"")
                                       .arg(window->windowTitle(), ShownText(controls[i]),
                                            ShownText(controls[j]) + controls[j]->accessibleName());
                }
            }
        }
    }
    EXPECT_TRUE(overlapping.isEmpty()) << overlapping.join(u'\n').toStdString();
}

}  // namespace
