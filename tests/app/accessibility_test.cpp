#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>
#include <vector>

#include "app_fixture.h"

namespace {

using Accessibility = AppFixture;

std::vector<QWidget*> AllWindows() {
    return {Form1, NewDocumentForm, AboutBox, Form4};
}

// What a screen reader announces for the widget.
QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The widgets an operator works with: buttons, fields and the editing area.
// The parts Qt builds inside a menu bar or a composite field are its own.
bool IsControl(QWidget* widget) {
    if (widget->objectName().startsWith(QStringLiteral("qt_"))) return false;
    QWidget* parent = widget->parentWidget();
    if (qobject_cast<QMenuBar*>(parent) || qobject_cast<QAbstractSpinBox*>(parent) ||
        qobject_cast<QComboBox*>(parent)) {
        return false;
    }
    return qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
           qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QComboBox*>(widget) ||
           qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QTextEdit*>(widget);
}

QString Describe(QWidget* window, QWidget* widget) {
    const QPoint place = widget->mapTo(window, QPoint(0, 0));
    return QStringLiteral("%1: %2 at %3, %4")
        .arg(window->windowTitle(), QString::fromLatin1(widget->metaObject()->className()))
        .arg(place.x())
        .arg(place.y());
}

// The widgets Tab visits in the window, in the order of its tab chain.
std::vector<QWidget*> TabChain(QWidget* window) {
    std::vector<QWidget*> chain;
    QWidget* widget = window->nextInFocusChain();
    for (int guard = 0; widget != window && guard < 1000; ++guard) {
        if (widget->window() == window && (widget->focusPolicy() & Qt::TabFocus) &&
            !widget->focusProxy() && widget->isVisibleTo(window)) {
            chain.push_back(widget);
        }
        widget = widget->nextInFocusChain();
    }
    return chain;
}

// The focusable control whose top left corner lies at `place` in the window.
QWidget* ControlAt(QWidget* window, QPoint place) {
    for (QWidget* widget : TabChain(window)) {
        if (widget->mapTo(window, QPoint(0, 0)) == place) return widget;
    }
    return nullptr;
}

TEST_F(Accessibility, EveryControlOfEveryWindowHasAName) {
    QStringList unnamed;
    for (QWidget* window : AllWindows()) {
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (widget->window() == window && IsControl(widget) &&
                AccessibleName(widget).trimmed().isEmpty()) {
                unnamed << Describe(window, widget);
            }
        }
    }
    EXPECT_TRUE(unnamed.isEmpty()) << "without an accessible name:\n"
                                   << unnamed.join(u'\n').toStdString();
}

TEST_F(Accessibility, NamesAreTheHintsAndTheLabels) {
    // A tool button is announced by its hint, so the picture has words.
    for (QToolButton* button : Form1->findChildren<QToolButton*>()) {
        if (!IsControl(button)) continue;
        EXPECT_FALSE(button->toolTip().isEmpty()) << Describe(Form1, button).toStdString();
        EXPECT_EQ(AccessibleName(button).toStdString(), button->toolTip().toStdString());
    }
    // A field is announced by the label that names it on the form.
    int labelled = 0;
    for (QWidget* window : AllWindows()) {
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (!label->buddy()) continue;
            ++labelled;
            QString caption = label->text();
            caption.remove(u'&');
            EXPECT_EQ(AccessibleName(label->buddy()).toStdString(), caption.toStdString())
                << Describe(window, label->buddy()).toStdString();
        }
    }
    EXPECT_GT(labelled, 0) << "no field is tied to its label";
}

TEST_F(Accessibility, TabOrderOfEachWindowAsItsFormGivesIt) {
    // The set window's controls, found by their places on its form, in tab order.
    const QPoint setWindowOrder[] = {{80, 16}, {80, 120}, {80, 144}, {16, 176},
                                     {8, 464}, {80, 40},  {16, 72}};
    std::vector<QWidget*> setWindowChain;
    for (QPoint place : setWindowOrder) {
        QWidget* control = ControlAt(Form4, place);
        EXPECT_NE(control, nullptr)
            << "set window: no control at " << place.x() << ", " << place.y();
        setWindowChain.push_back(control);
    }
    const struct {
        QWidget* window;
        std::vector<QWidget*> chain;
    } windows[] = {
        {NewDocumentForm, {NewDocumentForm->Edit1, NewDocumentForm->BitBtn1}},
        {AboutBox, {AboutBox->OKButton}},
        {Form4, setWindowChain},
    };
    for (const auto& row : windows) {
        const std::string title = row.window->windowTitle().toStdString();
        EXPECT_EQ(TabChain(row.window), row.chain) << title;
        // The first control of the chain has the focus when the window opens.
        ShowSecondaryWindow(row.window);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), row.chain.front()) << title;
        row.window->close();
    }
}

TEST_F(Accessibility, TabFromTheEditingAreaReachesEveryToolButton) {
    // "Kasuj tekst" and "Napraw formatowanie" have no menu item: without Tab
    // the keyboard could not reach them.
    ASSERT_EQ(QApplication::focusWidget(), Form1->Memo1);
    std::vector<QWidget*> visited;
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        if (focused == Form1->Memo1) break;
        visited.push_back(focused);
    }
    EXPECT_EQ(QApplication::focusWidget(), Form1->Memo1) << "Tab does not come back";
    for (QToolButton* button : {Form1->SpeedButton3, Form1->SpeedButton2, Form1->SpeedButton1,
                                Form1->SpeedButton4, Form1->SpeedButton5}) {
        const bool reached = std::find(visited.begin(), visited.end(), button) != visited.end();
        EXPECT_TRUE(reached) << "Tab does not reach \"" << button->toolTip().toStdString() << '"';
    }
    // Typing goes on where it was: the buttons never take the focus on a click.
    QTest::mouseClick(Form1->SpeedButton5, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), Form1->Memo1);
}

}  // namespace
