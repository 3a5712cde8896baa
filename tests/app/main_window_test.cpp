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

namespace {

using MainWindow = AppFixture;

void ReleaseShift() {
    QTest::keyClick(Form1->Memo1, Qt::Key_Shift);
}

TEST_F(MainWindow, SizedFromTheScreenHeight) {
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("Palvero"));
    EXPECT_EQ(Form1->height(), screenHeight - 80);
    const int client = Form1->ClientHeight();
    EXPECT_EQ(Form1->Memo1->height(), client - 135);
    EXPECT_EQ(Form1->Panel2->height(), client - 135);
    EXPECT_EQ(Form1->Panel4->height(), client - 135);
    // The page background reaches down to the status bar.
    EXPECT_EQ(Form1->Panel1->geometry().bottom() + 1, client - Form1->StatusBar1->height());
    EXPECT_EQ(Form1->StatusBar1->height(), 19);
}

TEST_F(MainWindow, ToolButtonsAtTheirPlacesWithHints) {
    const struct {
        QToolButton* button;
        int left;
        const char* hint;
    } rows[] = {{Form1->SpeedButton3, 0, "Nowy tekst"},
                {Form1->SpeedButton2, 56, "Otwórz tekst"},
                {Form1->SpeedButton1, 96, "Zapisz tekst"},
                {Form1->SpeedButton4, 152, "Kasuj tekst"},
                {Form1->SpeedButton5, 208, "Napraw formatowanie"}};
    for (const auto& row : rows) {
        EXPECT_EQ(row.button->geometry(), QRect(row.left, 0, 40, 40)) << row.hint;
        EXPECT_EQ(row.button->toolTip(), QString::fromUtf8(row.hint));
        EXPECT_EQ(row.button->iconSize(), QSize(32, 32));
        EXPECT_FALSE(row.button->icon().isNull()) << row.hint;
    }
}

TEST_F(MainWindow, RightGuideLineMarksTwentyCharacters) {
    Form1->Area().SetAllLines({std::string(20, 'W'), ""});
    Form1->Area().SetSelStart(20);
    const QRect caret = Form1->Memo1->cursorRect();
    const int caretX = Form1->Memo1->viewport()->mapTo(Form1, caret.topLeft()).x();
    const int lineX = Form1->Panel2->mapTo(Form1, QPoint(0, 0)).x();
    EXPECT_NEAR(caretX, lineX, 1);
    EXPECT_EQ(Form1->Panel3->text(), QString(20, u'-'));
}

TEST_F(MainWindow, MenuWithAccessKeysAndShortcuts) {
    QStringList titles;
    for (QAction* action : Form1->menuBar()->actions()) titles << action->text();
    EXPECT_EQ(titles, (QStringList{"&Plik", "P&omoc"}));
    QStringList items;
    for (QAction* action : Form1->Plik1->actions()) items << action->text();
    EXPECT_EQ(items, (QStringList{"&Nowy", "&Otwórz", "&Zapisz", "&Wyjdź"}));
    EXPECT_EQ(Form1->Tekst1->text(), QStringLiteral("&Tekst"));
    EXPECT_EQ(Form1->Zestaw1->text(), QStringLiteral("&Zestaw"));
    EXPECT_EQ(Form1->Oprogramie1->text(), QStringLiteral("&O programie..."));
    EXPECT_EQ(Form1->Otwrz1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(Form1->Zapisz1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
}

TEST_F(MainWindow, ShortcutsWorkFromTheEditingAreaAndInsertNothing) {
    Form1->CurrentFileName = QStringLiteral("00012.txt");
    Form1->Area().SetAllLines({"abc", ""});
    QSignalSpy open(Form1->Otwrz1, &QAction::triggered);
    QSignalSpy save(Form1->Zapisz1, &QAction::triggered);
    QTest::keyClick(Form1->Memo1, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(Form1->Memo1, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(open.count(), 1);
    EXPECT_EQ(save.count(), 1);
    EXPECT_EQ(Form1->Area().Mirror().AllLines(), (std::vector<std::string>{"abc", ""}));
    ExpectMirrorInStep();
}

TEST_F(MainWindow, StatusLineAfterKeyAndMouseReleases) {
    // Nothing until the first release in the editing area.
    EXPECT_EQ(Form1->StatusPanel->text(), QString());
    EXPECT_EQ(Form1->Panel5->text(), QStringLiteral("Strona tytułowa (nie będzie wyświetlana)"));
    ReleaseShift();
    EXPECT_EQ(Form1->StatusPanel->text(), QStringLiteral("Strona 0/1, kolumna: 0 ()"));
    EXPECT_EQ(Form1->Panel5->text(), QStringLiteral("Strona tytułowa (nie będzie wyswietlana)"));

    std::vector<std::string> lines(20, "some text");
    lines.push_back("");
    Form1->Area().SetAllLines(lines);
    Form1->CurrentFileName = QStringLiteral("00012.txt");
    Form1->Area().SetSelStart(Form1->Area().LineIndex(12) + 5);
    ReleaseShift();
    EXPECT_EQ(Form1->StatusPanel->text(), QStringLiteral("Strona 1/2, kolumna: 5 (00012.txt)"));
    EXPECT_EQ(Form1->Panel5->text(), QStringLiteral("Strona 1"));

    // Nine counted lines and the caret on the uncounted line behind them.
    std::vector<std::string> nine(9, "x");
    nine.push_back("");
    Form1->Area().SetAllLines(nine);
    ASSERT_EQ(Form1->Area().Count(), 9);
    Form1->Area().SetSelStart(Form1->Area().LineIndex(9));
    const QRect caret = Form1->Memo1->cursorRect();
    QTest::mouseClick(Form1->Memo1->viewport(), Qt::LeftButton, Qt::NoModifier, caret.center());
    EXPECT_TRUE(Form1->StatusPanel->text().startsWith(QStringLiteral("Strona 1/0, kolumna: 0")))
        << Form1->StatusPanel->text().toStdString();
}

TEST_F(MainWindow, SecondaryWindowsAreCreatedOnceAndKeepTheirFields) {
    Form1->Tekst1->trigger();
    ASSERT_TRUE(NewDocumentForm->isVisible());
    auto* edit = NewDocumentForm->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("12"));
    NewDocumentForm->move(NewDocumentForm->pos() + QPoint(30, 20));
    const QPoint moved = NewDocumentForm->pos();
    NewDocumentForm->close();
    EXPECT_FALSE(NewDocumentForm->isVisible());
    QTest::mouseClick(Form1->SpeedButton3, Qt::LeftButton);
    EXPECT_TRUE(NewDocumentForm->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    EXPECT_EQ(NewDocumentForm->pos(), moved);
    Form1->Zestaw1->trigger();
    EXPECT_TRUE(Form4->isVisible());
    EXPECT_EQ(Form4->windowTitle(), QStringLiteral("Nowy zestaw"));
    EXPECT_TRUE(NewDocumentForm->isVisible());
}

TEST_F(MainWindow, AboutBoxClosesOnEnterButNotOnEscape) {
    Form1->Oprogramie1->trigger();
    ASSERT_TRUE(AboutBox->isVisible());
    EXPECT_EQ(AboutBox->windowTitle(), QStringLiteral("O programie"));
    EXPECT_EQ(AboutBox->size(), QSize(298, 116));
    EXPECT_EQ(AboutBox->minimumSize(), AboutBox->maximumSize());
    EXPECT_EQ(AboutBox->ProductName->text(), QStringLiteral("Palvero"));
    EXPECT_EQ(AboutBox->Version->text(), QStringLiteral("wersja 1.0"));
    EXPECT_EQ(AboutBox->OKButton->text(), QStringLiteral("Zamknij"));
    QTest::keyClick(AboutBox->OKButton, Qt::Key_Escape);
    EXPECT_TRUE(AboutBox->isVisible());
    QTest::keyClick(AboutBox->OKButton, Qt::Key_Return);
    EXPECT_FALSE(AboutBox->isVisible());
    // Shown again where it was left.
    Form1->Oprogramie1->trigger();
    EXPECT_TRUE(AboutBox->isVisible());
}

// An object whose event handler fails, as an operation of a handler may.
class FailingObject : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) throw std::runtime_error("Cannot open file /x/y.txt");
        return QObject::event(event);
    }
};

TEST_F(MainWindow, ErrorsReachTheErrorDisplayAndTheProgramGoesOn) {
    FailingObject failing;
    QEvent event(QEvent::User);
    QApplication::sendEvent(&failing, &event);
    ASSERT_EQ(dialogs.Texts("error"), QStringList{"Cannot open file /x/y.txt"});
    EXPECT_EQ(dialogs.shown.back().caption, QStringLiteral("Palvero"));
    RunHandler([] { throw 42; });
    EXPECT_EQ(dialogs.Texts("error").size(), 2);
    EXPECT_EQ(dialogs.Texts("error").back(), QString());
    ReleaseShift();
    EXPECT_FALSE(Form1->StatusPanel->text().isEmpty());
}

TEST_F(MainWindow, StandardButtonsReadPolish) {
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Tak"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), QStringLiteral("&Nie"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Anuluj"));
}

TEST_F(MainWindow, TimerRunsEveryTenMilliseconds) {
    EXPECT_TRUE(Form1->Timer1->isActive());
    EXPECT_EQ(Form1->Timer1->interval(), 10);
}

}  // namespace
