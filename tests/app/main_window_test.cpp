/*
 * Checks the main window from outside: its geometry, menus, shortcuts, status line, secondary
 * windows, error display and idle state. The tests act through simulated keys and clicks,
 * triggered actions or direct changes to the editing area, then read the widgets' properties or
 * the stored lines. Messages and errors are read from the fixture's record of dialogs. Status
 * texts change on a key or mouse release and some work waits in the event queue, so several tests
 * send a release or process events before they compare.
 */
#include <QAbstractEventDispatcher>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include "app_fixture.h"
#include "editing_area_cases.h"
#include "error_display.h"
#include "view_spelling_marks.h"

namespace {

using MainWindowTest = AppFixture;

// A Shift click inserts nothing and leaves the caret where it is, yet its release makes the window
// refresh the status line and the page caption. Tests that set the caret by program call this
// before reading either.
void ReleaseShift() {
    QTest::keyClick(TextEdit(), Qt::Key_Shift);
}

// The expected heights are worked out from the screen the test runs on, so no screen size is
// assumed. On a screen 800 high, for example, the window must be 720 high.
TEST_F(MainWindowTest, SizedFromTheScreenHeight) {
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    EXPECT_EQ(Window()->windowTitle(), QStringLiteral("Palvero"));
    EXPECT_EQ(Window()->height(), screenHeight - 80);
    // The client area is what lies below the menu bar.
    const int client = Window()->height() - Window()->menuBar()->height();
    // The editing area and both guide lines share one height, 135 less than the client area, so
    // the lines run exactly as far as the text does.
    EXPECT_EQ(TextEdit()->height(), client - 135);
    EXPECT_EQ(Part<QFrame>("rightEdge")->height(), client - 135);
    EXPECT_EQ(Part<QFrame>("leftEdge")->height(), client - 135);
    // The page background reaches down to the status bar.
    EXPECT_EQ(Part<QFrame>("pageArea")->geometry().bottom() + 1,
              client - Window()->statusBar()->height());
    EXPECT_EQ(Window()->statusBar()->height(), 19);
}

// Made smaller, taller or wider, the window keeps the page area, the
// editing area with its scroll bar and the guide lines in its client area,
// with no grey band below or beside them.
TEST_F(MainWindowTest, PageAreaFollowsTheWindowSize) {
    // The sizes shrink the height alone, then grow both sides, then shrink both again, so a part
    // that follows the window in one direction only is found.
    const QSize sizes[] = {{593, 400}, {593, 300}, {900, 900}, {700, 500}};
    for (const QSize& size : sizes) {
        Window()->resize(size);
        QApplication::processEvents();
        const std::string what = std::to_string(size.width()) + "x" + std::to_string(size.height());
        const int client = Window()->height() - Window()->menuBar()->height();
        EXPECT_EQ(TextEdit()->height(), client - 135) << what;
        EXPECT_EQ(Part<QFrame>("rightEdge")->height(), client - 135) << what;
        EXPECT_EQ(Part<QFrame>("leftEdge")->height(), client - 135) << what;
        // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge
        // that must meet the status bar.
        EXPECT_EQ(Part<QFrame>("pageArea")->geometry().bottom() + 1,
                  client - Window()->statusBar()->height())
            << what;
        // The page area never gets narrower than 593, and a wider window stretches it: at 900 it
        // is 900 wide.
        EXPECT_EQ(Part<QFrame>("pageArea")->width(), std::max(593, Window()->width())) << what;
        // QRect::right() is the last column inside. In a page area 900 wide it must be 883, which
        // leaves the 16 columns from 884 to 899 free at the right.
        EXPECT_EQ(TextEdit()->geometry().right(), Part<QFrame>("pageArea")->width() - 17) << what;
    }
}

// The buttons are 40 wide, so the lefts give the groups: the second ends at 96, where the third
// starts, while the others stand 16 apart (40 to 56, 136 to 152, 192 to 208).
TEST_F(MainWindowTest, ToolButtonsAtTheirPlacesWithHints) {
    const struct {
        QToolButton* button;
        int left;
        const char* hint;
    } rows[] = {{ToolButton("newTextButton"), 0, "Nowy tekst"},
                {ToolButton("openTextButton"), 56, "Otwórz tekst"},
                {ToolButton("saveTextButton"), 96, "Zapisz tekst"},
                {ToolButton("clearTextButton"), 152, "Kasuj tekst"},
                {ToolButton("repairLayoutButton"), 208, "Napraw formatowanie"}};
    for (const auto& row : rows) {
        EXPECT_EQ(row.button->geometry(), QRect(row.left, 0, 40, 40)) << row.hint;
        // The hints are UTF-8 char literals with Polish letters, so they need fromUtf8 to compare
        // rightly.
        EXPECT_EQ(row.button->toolTip(), QString::fromUtf8(row.hint));
        EXPECT_EQ(row.button->iconSize(), QSize(32, 32));
        EXPECT_FALSE(row.button->icon().isNull()) << row.hint;
    }
}

TEST_F(MainWindowTest, RightGuideLineMarksTwentyCharacters) {
    Area().SetAllLines({std::string(20, 'W'), ""});
    // Place 20 is behind the last of the twenty letters, so the caret's left side marks where a
    // full line ends.
    Area().SetSelStart(20);
    const QRect caret = EditorCaretRect();
    // The caret's rectangle is in the viewport's coordinates and the guide line has its own, so
    // both are mapped to the window before they are compared. One pixel of difference is allowed.
    const int caretX = TextEdit()->viewport()->mapTo(Window(), caret.topLeft()).x();
    const int lineX = Part<QFrame>("rightEdge")->mapTo(Window(), QPoint(0, 0)).x();
    EXPECT_NEAR(caretX, lineX, 1);
    EXPECT_EQ(Part<QLabel>("ruler")->text(), QString(20, u'-'));
}

TEST_F(MainWindowTest, MenuWithAccessKeysAndShortcuts) {
    QStringList titles;
    // The ampersands are compared too, since they set the access keys; the lists also fix the
    // order of the items.
    for (QAction* action : Window()->menuBar()->actions()) titles << action->text();
    EXPECT_EQ(titles, (QStringList{"&Plik", "&Edycja", "P&omoc"}));
    QStringList items;
    for (QAction* action : Part<QMenu>("fileMenu")->actions()) items << action->text();
    EXPECT_EQ(items, (QStringList{"&Nowy", "&Otwórz", "O&statnio otwierane", "&Zapisz", "&Wyjdź"}));
    EXPECT_EQ(MenuAction("newTextAction")->text(), QStringLiteral("&Tekst"));
    EXPECT_EQ(MenuAction("newSetAction")->text(), QStringLiteral("&Zestaw"));
    EXPECT_EQ(MenuAction("aboutAction")->text(), QStringLiteral("&O programie..."));
    EXPECT_EQ(MenuAction("openTextAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(MenuAction("saveTextAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    // "Edycja": finding, going to a page, repairing and clearing; the keys of
    // the pages have no item.
    const struct {
        const char* action;
        const char* text;  // empty: no menu item
        QKeySequence keys;
    } edit[] = {
        {"findAction", "&Znajdź…", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"findNextAction", "Znajdź &następny", QKeySequence(Qt::Key_F3)},
        {"findPreviousAction", "Znajdź &poprzedni", QKeySequence(Qt::SHIFT | Qt::Key_F3)},
        {"goToPageAction", "Przejdź do &strony…", QKeySequence(Qt::CTRL | Qt::Key_G)},
        {"repairLayoutAction", "Napraw &formatowanie", QKeySequence()},
        {"clearTextAction", "&Kasuj tekst", QKeySequence()},
        {"nextPageAction", "", QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
        {"previousPageAction", "", QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
    };
    QStringList editItems;
    for (QAction* action : Part<QMenu>("editMenu")->actions()) {
        if (!action->isSeparator()) editItems << action->text();
    }
    // The expected menu is built from the table's rows that have a text, so those rows must stand
    // in the menu's order. Rows with an empty text are left out here, but their shortcuts are
    // still checked.
    QStringList expectedItems;
    for (const auto& row : edit) {
        if (*row.text) expectedItems << QString::fromUtf8(row.text);
        EXPECT_EQ(MenuAction(row.action)->shortcut(), row.keys) << row.action;
    }
    EXPECT_EQ(editItems, expectedItems);
}

TEST_F(MainWindowTest, ShortcutsWorkFromTheEditingAreaAndInsertNothing) {
    Document().SetCurrentFileName(QStringLiteral("00012.txt"));
    Area().SetAllLines({"abc", ""});
    // The spies count how often each action fires: exactly one per key press. The stored lines are
    // compared afterwards because an unhandled O or S could end up in the text.
    QSignalSpy open(MenuAction("openTextAction"), &QAction::triggered);
    QSignalSpy save(MenuAction("saveTextAction"), &QAction::triggered);
    QTest::keyClick(TextEdit(), Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(TextEdit(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(open.count(), 1);
    EXPECT_EQ(save.count(), 1);
    EXPECT_EQ(Area().Store().AllLines(), (std::vector<std::string>{"abc", ""}));
    ExpectViewInStep();
}

TEST_F(MainWindowTest, StatusLineAfterKeyAndMouseReleases) {
    // Nothing until the first release in the editing area.
    EXPECT_EQ(Part<QLabel>("statusText")->text(), QString());
    EXPECT_EQ(Part<QLabel>("pageCaption")->text(),
              QStringLiteral("Strona tytułowa (nie będzie wyświetlana)"));
    ReleaseShift();
    EXPECT_EQ(Part<QLabel>("statusText")->text(), QStringLiteral("Strona 0/1, kolumna: 0 ()"));
    // This caption differs by one letter from the one shown before the first release, so the two
    // expected strings cannot be shared.
    EXPECT_EQ(Part<QLabel>("pageCaption")->text(),
              QStringLiteral("Strona tytułowa (nie będzie wyswietlana)"));

    std::vector<std::string> lines(20, "some text");
    lines.push_back("");
    Area().SetAllLines(lines);
    Document().SetCurrentFileName(QStringLiteral("00012.txt"));
    // LineIndex gives the place where a line starts, with lines counted from 0; adding 5 yields
    // the column 5 expected below.
    Area().SetSelStart(Area().LineIndex(12) + 5);
    ReleaseShift();
    EXPECT_EQ(Part<QLabel>("statusText")->text(),
              QStringLiteral("Strona 1/2, kolumna: 5 (00012.txt)"));
    EXPECT_EQ(Part<QLabel>("pageCaption")->text(), QStringLiteral("Strona 1"));

    // Nine counted lines and the caret on the uncounted line behind them.
    std::vector<std::string> nine(9, "x");
    nine.push_back("");
    Area().SetAllLines(nine);
    ASSERT_EQ(Area().Count(), 9);
    Area().SetSelStart(Area().LineIndex(9));
    // The click lands on the caret's own spot, so the caret stays on the last line and the status
    // line is refreshed by a mouse release instead of a key.
    const QRect caret = EditorCaretRect();
    QTest::mouseClick(TextEdit()->viewport(), Qt::LeftButton, Qt::NoModifier, caret.center());
    // Only the start is compared, as the file name follows it.
    EXPECT_TRUE(
        Part<QLabel>("statusText")->text().startsWith(QStringLiteral("Strona 1/0, kolumna: 0")))
        << Part<QLabel>("statusText")->text().toStdString();
}

TEST_F(MainWindowTest, SecondaryWindowsAreCreatedOnceAndKeepTheirFields) {
    MenuAction("newTextAction")->trigger();
    ASSERT_TRUE(NewTextWindow()->isVisible());
    auto* edit = NewTextWindow()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("12"));
    // The window is moved away from where it first opened, so a window placed afresh on the second
    // showing would fail the comparison of positions.
    NewTextWindow()->move(NewTextWindow()->pos() + QPoint(30, 20));
    const QPoint moved = NewTextWindow()->pos();
    NewTextWindow()->close();
    EXPECT_FALSE(NewTextWindow()->isVisible());
    // The tool button is a second way to the window the menu opened. The field found earlier is
    // read again through the same pointer, so the window must be hidden on closing, not destroyed.
    QTest::mouseClick(ToolButton("newTextButton"), Qt::LeftButton);
    EXPECT_TRUE(NewTextWindow()->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    EXPECT_EQ(NewTextWindow()->pos(), moved);
    MenuAction("newSetAction")->trigger();
    EXPECT_TRUE(SetParts().window->isVisible());
    EXPECT_EQ(SetParts().window->windowTitle(), QStringLiteral("Nowy zestaw"));
    EXPECT_TRUE(NewTextWindow()->isVisible());
}

TEST_F(MainWindowTest, AboutBoxClosesOnEnterButNotOnEscape) {
    MenuAction("aboutAction")->trigger();
    ASSERT_TRUE(AboutWindow()->isVisible());
    EXPECT_EQ(AboutWindow()->windowTitle(), QStringLiteral("O programie"));
    EXPECT_EQ(AboutWindow()->size(), QSize(298, 116));
    // Equal minimum and maximum sizes mean that the operator cannot resize the box.
    EXPECT_EQ(AboutWindow()->minimumSize(), AboutWindow()->maximumSize());
    EXPECT_EQ(PartOf<QLabel>(AboutWindow(), "productName")->text(), QStringLiteral("Palvero"));
    EXPECT_EQ(PartOf<QLabel>(AboutWindow(), "version")->text(), QStringLiteral("wersja 1.0"));
    EXPECT_EQ(AboutClose()->text(), QStringLiteral("Zamknij"));
    QTest::keyClick(AboutClose(), Qt::Key_Escape);
    EXPECT_TRUE(AboutWindow()->isVisible());
    QTest::keyClick(AboutClose(), Qt::Key_Return);
    EXPECT_FALSE(AboutWindow()->isVisible());
    // Shown again where it was left.
    MenuAction("aboutAction")->trigger();
    EXPECT_TRUE(AboutWindow()->isVisible());
}

// An object whose event handler fails, as an operation of a handler may.
class FailingObject : public QObject {
public:
    // Only a User event throws; other events go to QObject as usual, so the object can be created
    // and destroyed normally.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) throw std::runtime_error("Cannot open file /x/y.txt");
        return QObject::event(event);
    }
};

TEST_F(MainWindowTest, ErrorsReachTheErrorDisplayAndTheProgramGoesOn) {
    FailingObject failing;
    QEvent event(QEvent::User);
    // sendEvent delivers at once, through the application object. The exception has to be caught
    // on that way, or it would leave this call and fail the test.
    QApplication::sendEvent(&failing, &event);
    ASSERT_EQ(dialogs.Texts("error"), QStringList{"Cannot open file /x/y.txt"});
    EXPECT_EQ(dialogs.shown.back().caption, QStringLiteral("Palvero"));
    // An int carries no message, so the error is still shown, but with an empty text.
    RunHandler([] { throw 42; });
    EXPECT_EQ(dialogs.Texts("error").size(), 2);
    EXPECT_EQ(dialogs.Texts("error").back(), QString());
    // A release that still fills the status line shows that the window goes on handling events
    // after both errors.
    ReleaseShift();
    EXPECT_FALSE(Part<QLabel>("statusText")->text().isEmpty());
}

// Qt looks up its standard button texts in the QPlatformTheme context. With no translation loaded,
// translate returns the English source text and these comparisons fail.
TEST_F(MainWindowTest, StandardButtonsReadPolish) {
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Tak"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), QStringLiteral("&Nie"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Anuluj"));
}

// While no text is open the area is emptied after the operator's edits, not
// by polling: once the warning and the emptied area are past, no object of
// the windows but the caret's blink holds a running timer, so nothing of ours wakes
// the idle program.
TEST_F(MainWindowTest, IdleWindowRunsNoTimer) {
    // No file name is set here, so typing brings the warning and the area is emptied once events
    // are processed.
    Type(TextEdit(), QStringLiteral("a"));
    QApplication::processEvents();
    EXPECT_EQ(dialogs.Texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Otwórz najpierw istniejący tekst lub stwórz nowy.")});
    EXPECT_EQ(Area().Store().Text(), "");
    // Spelling marks may still have work waiting, which could hold a timer for a moment. Events
    // are processed until none is pending; a view without marks ends the loop at once.
    while (ViewSpellingMarks::Of(TextEdit()) && ViewSpellingMarks::Of(TextEdit())->Pending()) {
        QApplication::processEvents();
    }
    // findChildren goes through all levels below the window but leaves out the window itself, so
    // it is added.
    QList<QObject*> objects = Window()->findChildren<QObject*>();
    objects << Window();
    for (QObject* object : objects) {
        for (const QAbstractEventDispatcher::TimerInfo& timer :
             QAbstractEventDispatcher::instance()->registeredTimers(object)) {
            // The blinking caret is what the operator sees.
            if (object == TextEdit() && timer.interval == QApplication::cursorFlashTime() / 2) {
                continue;
            }
            // ADD_FAILURE does not stop the test, so one run names each timer left over, with its
            // owner and interval.
            ADD_FAILURE() << object->metaObject()->className() << " "
                          << object->objectName().toStdString() << " runs a timer of "
                          << timer.interval << " ms";
        }
    }
}

}  // namespace
