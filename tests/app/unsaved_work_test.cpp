/*
 * Types into opened texts and checks when Document() counts them as unsaved, and what the question
 * about saving then lets happen: leaving the window, opening another file, ending the session.
 * Answers go into the queues of `dialogs` before an action is triggered, because the action asks
 * while it runs; afterwards the kinds of dialogs shown, the lines in the area and the window's
 * visibility tell which path it took. The last test puts the real message box in place of the
 * double and answers it from a timer.
 */
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWindow>
#include <functional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "file_bytes.h"

namespace {

using Lines = std::vector<std::string>;

// The page header stands in the file but not among the area's lines: kBlock0 + "Ala\r\n" opens as
// {"Ala", ""}, and a save writes the header back in front of the text.
const std::string kBlock0 =
    "<------------------>\r\n<- Strona nr: 000 ->\r\n<------------------>\r\n";

class UnsavedWork : public AppFixture {
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }

    // "Otwórz" through its dialog, leaving the text before without saving.
    void OpenSaved(const QString& name, const std::string& bytes) {
        WriteBytes(Path(name), bytes);
        // Queued only when the question will come; an answer left unused would stay in the queue
        // for a later question.
        if (Document().TextIsUnsaved()) dialogs.unsavedWorkAnswers.push_back(QStringLiteral("no"));
        dialogs.fileNames.push_back(Path(name));
        MenuAction("openTextAction")->trigger();
        ASSERT_EQ(Document().CurrentFileName(), Path(name));
    }
    // An opened text with "abc" typed at its end.
    void TypeIntoOpenedText() {
        OpenSaved(QStringLiteral("00012.txt"), kBlock0 + "Ala\r\n");
        Area().SetSelStart(Area().LineIndex(1));
        Type(TextEdit(), QStringLiteral("abc"));
        ASSERT_EQ(Area().Store().AllLines(), (Lines{"Ala", "abc"}));
    }
    // Kinds in the order shown, so comparing the whole list catches a dialog that is missing,
    // extra or out of turn.
    QStringList Kinds() const {
        QStringList kinds;
        for (const auto& s : dialogs.shown) kinds << s.kind;
        return kinds;
    }

    QTemporaryDir dir;
};

// Only the text itself counts: an edit undone by hand is no change, and
// only an open or a save that succeeds takes the text as saved.
TEST_F(UnsavedWork, TheTextDecides) {
    EXPECT_FALSE(Document().TextIsUnsaved()) << "at start";
    // No text open: the key is refused and the timer keeps the area empty.
    Type(TextEdit(), QStringLiteral("x"));
    EXPECT_FALSE(Document().TextIsUnsaved()) << "no text open";
    // The refused key brought up a warning; it has to go, since the messages compared further down
    // are only those of the saves.
    dialogs.shown.clear();

    TypeIntoOpenedText();
    EXPECT_TRUE(Document().TextIsUnsaved()) << "typed";
    // Three backspaces take "abc" away, so the lines are {"Ala", ""} as opened, although six keys
    // have gone in.
    Type(TextEdit(), QStringLiteral("\b\b\b"));
    EXPECT_FALSE(Document().TextIsUnsaved()) << "typed and backspaced away";
    Type(TextEdit(), QStringLiteral("d"));
    QTest::keyClick(TextEdit(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(Document().TextIsUnsaved()) << "typed and undone";
    Type(TextEdit(), QStringLiteral("d"));

    // An empty name plays the cancelled dialog. No message follows it, which is why three saves
    // give only two messages below.
    dialogs.fileNames.push_back(QString());  // the save dialog cancelled
    MenuAction("saveTextAction")->trigger();
    EXPECT_TRUE(Document().TextIsUnsaved()) << "save cancelled";
    // There is no folder "brak" in the temporary directory, so the file cannot be created and the
    // save fails.
    dialogs.fileNames.push_back(Path(QStringLiteral("brak/00012.txt")));
    MenuAction("saveTextAction")->trigger();
    EXPECT_TRUE(Document().TextIsUnsaved()) << "save failed";
    dialogs.fileNames.push_back(Path(QStringLiteral("kopia.txt")));
    MenuAction("saveTextAction")->trigger();
    EXPECT_FALSE(Document().TextIsUnsaved()) << "saved";
    EXPECT_EQ(dialogs.Texts(QStringLiteral("message")),
              (QStringList{QStringLiteral("Wystapił błąd zapisu."),
                           QStringLiteral("Plik został zapisany we wskazanej lokalizacji.")}));
    // The empty line behind a final line break is part of the saved text.
    Type(TextEdit(), QStringLiteral("\r"));
    ASSERT_EQ(Area().Store().AllLines().back(), "");
    EXPECT_TRUE(Document().TextIsUnsaved()) << "Enter typed";
    dialogs.fileNames.push_back(Path(QStringLiteral("kopia.txt")));
    MenuAction("saveTextAction")->trigger();
    EXPECT_FALSE(Document().TextIsUnsaved()) << "saved with a final line break";

    // A new text appends its first line, never asks, and is unsaved.
    NewTextWindow()->showAndRaise();
    Type(NewTextNumber(), QStringLiteral("7"));
    QTest::mouseClick(NewTextOk(), Qt::LeftButton);
    EXPECT_EQ(Document().CurrentFileName(), QStringLiteral("00007.txt"));
    EXPECT_TRUE(Document().TextIsUnsaved()) << "new text";
    EXPECT_FALSE(Kinds().contains(QStringLiteral("unsaved")));
}

// Every way out of the window, with every answer. The window's own close
// (QWindow::close) is what the close box and Alt+F4 reach through the
// window manager.
TEST_F(UnsavedWork, LeavingAsks) {
    const std::vector<std::pair<const char*, std::function<void()>>> routes = {
        {"Wyjdź", [] { MenuAction("quitAction")->trigger(); }},
        {"close box", [] { Window()->windowHandle()->close(); }},
    };
    // Tak leaves only if the file was really written; a cancelled or failed save keeps the window
    // open. Those two differ in the kinds: the failed save tells of it in a message, the cancelled
    // one ends with the save dialog.
    const struct {
        const char* name;
        QString answer;
        QString saveName;  // the save dialog's answer after Tak
        bool leaves;
        QStringList kinds;
    } rows[] = {
        {"Anuluj", QStringLiteral("cancel"), {}, false, {"unsaved"}},
        {"Nie", QStringLiteral("no"), {}, true, {"unsaved"}},
        {"Tak, saved",
         QStringLiteral("yes"),
         QStringLiteral("out.txt"),
         true,
         {"unsaved", "save", "message"}},
        {"Tak, dialog cancelled", QStringLiteral("yes"), QString(), false, {"unsaved", "save"}},
        {"Tak, save failed",
         QStringLiteral("yes"),
         QStringLiteral("brak/out.txt"),
         false,
         {"unsaved", "save", "message"}},
    };
    for (const auto& [route, leave] : routes) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(route) + ", " + row.name);
            // One window and one document serve all ten runs, so a run that left must be made
            // good: the window is shown again, which also gives windowHandle() a native window to
            // close, and the text is opened afresh.
            Window()->show();
            TypeIntoOpenedText();
            // Reopening over the unsaved text of the run before may have asked as well; only the
            // dialogs of leaving count.
            dialogs.shown.clear();
            dialogs.unsavedWorkAnswers.push_back(row.answer);
            if (row.answer == QStringLiteral("yes")) {
                // Path() of an empty name would give the directory itself, so the cancelled dialog
                // gets a plain empty string.
                dialogs.fileNames.push_back(row.saveName.isEmpty() ? QString()
                                                                   : Path(row.saveName));
            }
            leave();
            QApplication::processEvents();
            EXPECT_EQ(Kinds(), row.kinds);
            EXPECT_EQ(Window()->isVisible(), !row.leaves);
            // Leaving hides the window but keeps the lines in the area, even after Nie.
            EXPECT_EQ(Area().Store().AllLines(), (Lines{"Ala", "abc"}));
            if (row.saveName == QStringLiteral("out.txt")) {
                EXPECT_EQ(ReadBytes(Path(row.saveName)), kBlock0 + "Ala\r\nabc\r\n");
                // Removed so that the second route cannot pass on the file the first one wrote.
                QFile::remove(Path(row.saveName));
            }
        }
    }
}

// A freshly opened text equals its file, so no answer is queued and both routes must close the
// window without a single dialog.
TEST_F(UnsavedWork, SavedTextLeavesAtOnce) {
    for (const auto& leave : {std::function<void()>([] { MenuAction("quitAction")->trigger(); }),
                              std::function<void()>([] { Window()->windowHandle()->close(); })}) {
        Window()->show();
        OpenSaved(QStringLiteral("a.txt"), "Ala\r\n");
        dialogs.shown.clear();
        leave();
        EXPECT_FALSE(Window()->isVisible());
        EXPECT_TRUE(dialogs.shown.empty());
    }
}

// The question comes before the open dialog; the text goes only when the
// open succeeds, and then the opened text is the saved one.
TEST_F(UnsavedWork, OpenAsksFirst) {
    const QString other = Path(QStringLiteral("inny.txt"));
    WriteBytes(other, "Inny\r\n");
    // The names are taken in order: after Tak, "zapis.txt" goes to the save dialog and `other` to
    // the open dialog. "brak.txt" is not written anywhere, so opening it fails, and the text is
    // still there and unsaved although the answer was Nie.
    const struct {
        const char* name;
        QString answer;
        QStringList fileNames;
        QStringList kinds;
        Lines lines;
    } rows[] = {
        {"Anuluj", QStringLiteral("cancel"), {}, {"unsaved"}, {"Ala", "abc"}},
        {"Nie, opened", QStringLiteral("no"), {other}, {"unsaved", "open"}, {"Inny", ""}},
        {"Nie, open failed",
         QStringLiteral("no"),
         {Path(QStringLiteral("brak.txt"))},
         {"unsaved", "open", "error"},
         {"Ala", "abc"}},
        {"Tak, saved and opened",
         QStringLiteral("yes"),
         {Path(QStringLiteral("zapis.txt")), other},
         {"unsaved", "save", "message", "open"},
         {"Inny", ""}},
        {"Tak, save cancelled",
         QStringLiteral("yes"),
         {QString()},
         {"unsaved", "save"},
         {"Ala", "abc"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TypeIntoOpenedText();
        dialogs.shown.clear();
        dialogs.unsavedWorkAnswers.push_back(row.answer);
        for (const QString& name : row.fileNames) dialogs.fileNames.push_back(name);
        QTest::mouseClick(ToolButton("openTextButton"), Qt::LeftButton);
        EXPECT_EQ(Kinds(), row.kinds);
        EXPECT_EQ(Area().Store().AllLines(), row.lines);
        EXPECT_EQ(Document().TextIsUnsaved(), row.lines.front() == "Ala");
        ExpectViewInStep();
        // A name the row did not use would otherwise go to the open in the next row's
        // TypeIntoOpenedText().
        dialogs.fileNames.clear();
    }
    EXPECT_EQ(ReadBytes(Path(QStringLiteral("zapis.txt"))), kBlock0 + "Ala\r\nabc\r\n");
}

// The session manager's request: asked only when it allows it; agreed
// leaving is not asked again by the close that follows, unless the text
// changed meanwhile (the shutdown was cancelled elsewhere).
TEST_F(UnsavedWork, SessionEnd) {
    TypeIntoOpenedText();
    dialogs.shown.clear();
    dialogs.unsavedWorkAnswers.push_back(QStringLiteral("cancel"));
    EXPECT_FALSE(Document().MayEndSession(true));
    dialogs.unsavedWorkAnswers.push_back(QStringLiteral("no"));
    EXPECT_TRUE(Document().MayEndSession(true));
    EXPECT_EQ(Kinds(), (QStringList{"unsaved", "unsaved"}));
    // Rests on the agreement just given: no dialog appears here, as the count of 3 below shows,
    // being the two before and the one after typing.
    EXPECT_TRUE(Document().MayLeaveText());
    Type(TextEdit(), QStringLiteral("d"));
    EXPECT_FALSE(Document().MayLeaveText());  // asked again, answered Anuluj
    EXPECT_EQ(Kinds().size(), 3);

    dialogs.shown.clear();
    // With no question allowed, unsaved text does not hold up the session, and the close that
    // follows is silent too.
    EXPECT_TRUE(Document().MayEndSession(false));
    Window()->close();
    EXPECT_FALSE(Window()->isVisible());
    EXPECT_TRUE(dialogs.shown.empty());
}

// The real box: caption, icon, text, Polish buttons, Tak the default, Esc Anuluj.
TEST_F(UnsavedWork, TheRealQuestion) {
    // Without the double, Dialogs() gives the real message box.
    SetDialogs(nullptr);
    const struct {
        std::function<void(QMessageBox*)> answer;
        UnsavedWorkAnswer expected;
    } rows[] = {
        {[](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, UnsavedWorkAnswer::Cancel},
        {[](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, UnsavedWorkAnswer::Save},
        {[](QMessageBox* box) { box->button(QMessageBox::No)->click(); },
         UnsavedWorkAnswer::Discard},
    };
    for (const auto& row : rows) {
        QString caption, text;
        QStringList buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QAbstractButton* defaultButton = nullptr;
        QAbstractButton* yes = nullptr;
        // Must be set before the question is asked: that call blocks in the box's own event loop,
        // and the timer fires inside it. The locals captured by reference outlive the call.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            for (QAbstractButton* b : box->buttons()) buttons << b->text();
            defaultButton = box->defaultButton();
            yes = box->button(QMessageBox::Yes);
            // Answered last, because the answer closes the box and everything to be checked must
            // be read from it first.
            row.answer(box);
        });
        EXPECT_EQ(Dialogs().AskToSaveUnsavedWork(Window()), row.expected);
        EXPECT_EQ(caption, QStringLiteral("Palvero"));
        EXPECT_EQ(text, QStringLiteral("Tekst nie został zapisany. Zapisać zmiany?"));
        EXPECT_EQ(icon, QMessageBox::Question);
        // The order of buttons depends on the platform's style, so they are compared sorted; "&"
        // comes before "A".
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{"&Nie", "&Tak", "Anuluj"}));
        // The pointers are only compared, not followed, as the box has already been answered.
        EXPECT_EQ(defaultButton, yes);
    }
    // Puts the fixture's double back for whatever runs after the test body.
    SetDialogs(&dialogs);
}

}  // namespace
