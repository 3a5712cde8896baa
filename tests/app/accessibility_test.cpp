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
#include "page_view.h"
#include "spoken_notice.h"

namespace {

using Accessibility = AppFixture;

std::vector<QWidget*> AllWindows() {
    return {Window(),          NewTextWindow(),  AboutWindow(),
            SetParts().window, GoToPageWindow(), GuideWindowPart()};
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
           qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QTextEdit*>(widget) ||
           qobject_cast<PageView*>(widget);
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
    for (QToolButton* button : Window()->findChildren<QToolButton*>()) {
        if (!IsControl(button)) continue;
        EXPECT_FALSE(button->toolTip().isEmpty()) << Describe(Window(), button).toStdString();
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
    const struct {
        SecondaryWindow* window;
        std::vector<QWidget*> chain;
    } windows[] = {
        {NewTextWindow(), {NewTextNumber(), NewTextOk()}},
        {AboutWindow(), {AboutClose()}},
        {SetParts().window,
         {SetParts().number, SetParts().textNumber, SetParts().pageCount, SetParts().add,
          SetParts().save, SetParts().title, SetParts().setHeading}},
    };
    for (const auto& row : windows) {
        const std::string title = row.window->windowTitle().toStdString();
        EXPECT_EQ(TabChain(row.window), row.chain) << title;
        // The first control of the chain has the focus when the window opens.
        row.window->showAndRaise();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), row.chain.front()) << title;
        row.window->close();
    }
}

TEST_F(Accessibility, TabFromTheEditingAreaReachesEveryToolButton) {
    // Every tool button is in the Tab order, as the menu items are in reach
    // of the keyboard.
    ASSERT_EQ(QApplication::focusWidget(), TextEdit());
    std::vector<QWidget*> visited;
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        if (focused == TextEdit()) break;
        visited.push_back(focused);
    }
    EXPECT_EQ(QApplication::focusWidget(), TextEdit()) << "Tab does not come back";
    for (QToolButton* button :
         {ToolButton("newTextButton"), ToolButton("openTextButton"), ToolButton("saveTextButton"),
          ToolButton("clearTextButton"), ToolButton("repairLayoutButton")}) {
        const bool reached = std::find(visited.begin(), visited.end(), button) != visited.end();
        EXPECT_TRUE(reached) << "Tab does not reach \"" << button->toolTip().toStdString() << '"';
    }
    // Typing goes on where it was: the buttons never take the focus on a click.
    QTest::mouseClick(ToolButton("repairLayoutButton"), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), TextEdit());
}

// What a screen reader reads for a label is the text the window shows,
// mnemonic marks aside; a role word may only describe it.
TEST_F(Accessibility, LabelsAreReadAsTheTextTheyShow) {
    // The status line has its text from the first mouse release on.
    QTest::mouseClick(TextEdit()->viewport(), Qt::LeftButton);
    ASSERT_FALSE(Part<QLabel>("statusText")->text().isEmpty());
    int read = 0;
    for (QWidget* window : AllWindows()) {
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (label->text().isEmpty()) continue;
            ++read;
            QString shown = label->text();
            if (label->buddy()) shown.remove(u'&');
            EXPECT_EQ(AccessibleName(label).toStdString(), shown.toStdString())
                << Describe(window, label).toStdString();
        }
    }
    EXPECT_GT(read, 0);
}

// Records what each notice says as it appears.
class NoticeSpy : public QObject {
public:
    NoticeSpy() {
        for (SpokenNotice* notice : Window()->findChildren<SpokenNotice*>()) {
            EXPECT_EQ(QAccessible::queryAccessibleInterface(notice)->role(),
                      QAccessible::Notification);
            notice->installEventFilter(this);
        }
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            said.push_back(QAccessible::queryAccessibleInterface(watched)->text(QAccessible::Name));
        }
        return false;
    }
    std::vector<QString> said;
};

// What is only painted away from the focus is spoken as a notification that
// appears: the wait and the find bar's outcome, said again when repeated.
// The find bar is a group named for what it does.
TEST_F(Accessibility, WaitAndFindOutcomeAreSpoken) {
    NoticeSpy spy;
    Document().SetCurrentFileName(QStringLiteral("00001.txt"));
    Area().SetAllLines({"   Tekst nr 00001", "ala ma kota", ""});
    ToolButton("repairLayoutButton")->click();
    Area().SetSelStart(0);
    Window()->openFindBar();
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(FindBarPart());
    EXPECT_EQ(bar->role(), QAccessible::Grouping);
    EXPECT_EQ(bar->text(QAccessible::Name), QStringLiteral("Znajdź"));
    Type(QApplication::focusWidget(), QStringLiteral("kot"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    Type(QApplication::focusWidget(), QStringLiteral("x"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);

    EXPECT_EQ(spy.said, (std::vector<QString>{
                            QStringLiteral("Proszę czekać…"), QStringLiteral("Od początku tekstu"),
                            QStringLiteral("Nie znaleziono"), QStringLiteral("Nie znaleziono")}));
}

// "Nowy tekst", "Nowy zestaw" and "O programie" are dialogs to a screen
// reader, yet keep their own rules: shown modeless, Esc leaves them open,
// and only the About box has a default button for Enter.
TEST_F(Accessibility, SecondaryWindowsAreDialogsWithTheirOwnRules) {
    const struct {
        SecondaryWindow* window;
        QPushButton* defaultButton;
    } rows[] = {
        {NewTextWindow(), nullptr},
        {SetParts().window, nullptr},
        {AboutWindow(), AboutClose()},
    };
    for (const auto& row : rows) {
        const std::string title = row.window->windowTitle().toStdString();
        row.window->showAndRaise();
        QApplication::processEvents();
        EXPECT_EQ(QAccessible::queryAccessibleInterface(row.window)->role(), QAccessible::Dialog)
            << title;
        EXPECT_FALSE(row.window->isModal()) << title;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << title;
        // Typing goes on in the main window while the window is open.
        EXPECT_TRUE(Window()->isEnabled()) << title;

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(row.window->isVisible()) << title << ": closed by Esc";
        for (QPushButton* button : row.window->findChildren<QPushButton*>()) {
            EXPECT_EQ(button->isDefault(), button == row.defaultButton)
                << title << ": " << button->text().toStdString();
        }
        row.window->close();
        EXPECT_FALSE(row.window->isVisible()) << title;
    }
}

}  // namespace
