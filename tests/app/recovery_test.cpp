/*
 * Checks that unsaved text survives a crash: edits made in an application window must reach a
 * private copy on disk, go away once the text is dealt with, and be offered at a later start. The
 * Recovery fixture points the program at a temporary state folder through the environment, the
 * tests type and press menus, and scripted dialogs supply the answers and record what was shown.
 * Crashes, other PID namespaces and full disks need a second process, so a parent test starts this
 * same binary on a DISABLED_ test. The two share folders named in environment variables and pass
 * results through files in the work folder. Answers must be queued before the action that asks.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "file_bytes.h"
#include "recovery/recovery_file.h"
#include "recovery/recovery_folder.h"
#include "recovery/recovery_journal.h"
#include "recovery/recovery_writer.h"
#include "recovery_copy.h"
#include "text/memory_editing_area.h"

namespace {

using Lines = std::vector<std::string>;

// The heading block that a text file opens with on disk. It is not part of the edited lines: a
// file of this block and "Ala\r\n" shows "Ala" as its first line. Expected bytes of saved files
// are built by putting it in front.
const std::string kBlock0 =
    "<------------------>\r\n<- Strona nr: 000 ->\r\n<------------------>\r\n";
// The offer goes on with the copy's name and ", ", so tests match this start plus the name and
// leave the part after it unchecked.
const QString kOfferStart = QStringLiteral("Znaleziono tekst, który nie został zapisany: ");
const QString kDeleteQuestion = QStringLiteral("Tekst zostanie usunięty na zawsze. Usunąć?");
const QString kSetQuestion = QStringLiteral("Zestaw nie został zapisany. Zapisać go teraz?");

// The recovery folder a child test process is to use, its parent's.
const char kChildState[] = "PALVERO_RECOVERY_STATE";
// The work folder of the parent, where a child leaves the files its parent reads once the child
// has ended.
const char kChildWork[] = "PALVERO_RECOVERY_WORK";

// Every line gets its own '\n', the last one too, so a trailing empty line still shows: {"Ala",
// ""} gives "Ala\n\n" while {"Ala"} gives "Ala\n".
std::string Joined(const Lines& lines) {
    std::string joined;
    for (const std::string& line : lines) joined += line + '\n';
    return joined;
}

// Uses lstat, so a symbolic link would be judged by itself and not by its target. The mask drops
// the file type and keeps the permission, set-id and sticky bits. If the call fails, the zeroed
// struct makes the result 0 and the expectation has already been recorded as failed.
mode_t ModeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

// A window whose recovery folder is a temporary one of its own, made under
// a umask that would let everyone read it.
class Recovery : public AppFixture {
protected:
    // The order matters: the state folder and the umask must be set before the base class sets up,
    // or the window could start on the user's real recovery folder.
    void SetUp() override {
        ASSERT_TRUE(state.isValid() && work.isValid());
        oldState = qgetenv("XDG_STATE_HOME");
        // A killed child writes where its parent will look.
        statePath = qEnvironmentVariable(kChildState, state.path());
        // A process started on its own finds neither variable and falls back to its own temporary
        // folders; a child takes over both of its parent's.
        workPath = qEnvironmentVariable(kChildWork, work.path());
        qputenv("XDG_STATE_HOME", QFile::encodeName(statePath));
        // With nothing masked out, a file or folder found later as 0600 or 0700 got that mode from
        // the program itself and not from the user's umask.
        oldMask = ::umask(0);
        AppFixture::SetUp();
    }
    // The reverse of SetUp: the base class is torn down while the temporary state folder and the
    // umask still apply, so late writes do not land in the user's folder.
    void TearDown() override {
        AppFixture::TearDown();
        ::umask(oldMask);
        qputenv("XDG_STATE_HOME", oldState);
    }

    // Built from statePath and not from the environment, so it keeps naming the fixture's folder
    // even while a test points XDG_STATE_HOME elsewhere.
    QString Folder() const { return statePath + QStringLiteral("/palvero/recovery"); }
    // Hidden names are included so that a copy cannot escape the count by a leading dot. Sorting
    // by name lets two listings be compared directly, and a folder that does not exist gives an
    // empty list.
    QStringList Copies() const {
        return QDir(Folder()).entryList({QStringLiteral("*.journal")}, QDir::Files | QDir::Hidden,
                                        QDir::Name);
    }
    QString Path(const QString& name) const { return workPath + u'/' + name; }

    // Writes the copy a program that ended left behind: a process of this
    // pid that started at another time is not this one.
    QString AbandonedCopy(const std::string& name, const Lines& lines, int ageSeconds) {
        // The copy is made with the program's own journal and writer, so its format is whatever
        // the program really writes. Raising the start time by 1 keeps the pid of a live process
        // but makes the owner differ from ThisProcess().
        palvero::RecoveryOwner owner = *palvero::ThisProcess();
        owner.startTime += 1;
        auto sink = std::make_unique<palvero::RecoveryFile>(palvero::OpenRecoveryFolder().path,
                                                            palvero::NewRecoveryCopyName(owner));
        // The path has to be read here, because the sink is moved into the writer on the next
        // line.
        const QString path = QFile::decodeName(QByteArray::fromStdString(sink->Path()));
        palvero::RecoveryWriter writer(std::move(sink));
        palvero::RecoveryJournal journal(owner);
        journal.SetName(name);
        palvero::MemoryEditingArea area;
        // The journal must be observing before the lines are set; they reach it as a change of the
        // area, and TakePending() then hands that change to the writer.
        area.SetObserver(&journal);
        area.SetAllLines(lines);
        writer.HandOver(journal.TakePending());
        // The bytes have to be in the file before its times are set back, since a later write
        // would make it look new again.
        EXPECT_TRUE(writer.Flush());
        // Both the access and the modification time go back by ageSeconds. Copies made within the
        // same moment thus get a definite order: one aged 60 is newer than one aged 120.
        const timespec times[2] = {{::time(nullptr) - ageSeconds, 0},
                                   {::time(nullptr) - ageSeconds, 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        return path;
    }

    // "Otwórz" of a saved file, then "abc" typed at its end.
    void TypeIntoOpenedText() {
        WriteBytes(Path(QStringLiteral("00012.txt")), kBlock0 + "Ala\r\n");
        // The answer is queued just when there is unsaved text to ask about. Otherwise it would
        // stay in the list and answer some later question of the test.
        if (Document().TextIsUnsaved()) dialogs.unsavedWorkAnswers.push_back(QStringLiteral("no"));
        dialogs.fileNames.push_back(Path(QStringLiteral("00012.txt")));
        MenuAction("openTextAction")->trigger();
        Area().SetSelStart(Area().LineIndex(1));
        Type(TextEdit(), QStringLiteral("abc"));
        // A failed ASSERT returns from this helper alone; the calling test goes on, though it is
        // already marked as failed.
        ASSERT_EQ(Area().Store().AllLines(), (Lines{"Ala", "abc"}));
    }

    // The copy of this program as its file holds it, once the timer has
    // handed it over: no more than 2 seconds after the last change.
    std::optional<palvero::RecoveredText> OwnCopyAfterTwoSeconds() {
        // qWait keeps the event loop running, which a plain sleep would not, so the timer that
        // hands over the changes can fire.
        QTest::qWait(2000);
        // Abandoned copies may lie in the same folder, so the right one is found by its owner and
        // not by its place in the listing.
        for (const QString& name : Copies()) {
            const palvero::RecoveredText text = palvero::ReadRecoveryCopy(
                QFile::encodeName(QDir(Folder()).filePath(name)).toStdString());
            if (text.owner == *palvero::ThisProcess()) return text;
        }
        // No copy of this process was found; callers assert on the result before they read it.
        return std::nullopt;
    }

    // The kinds of the recorded dialogs in the order shown. Comparing the whole list also catches
    // a dialog too many, not just a missing one.
    QStringList Kinds() const {
        QStringList kinds;
        for (const auto& s : dialogs.shown) kinds << s.kind;
        return kinds;
    }

    // Both temporary folders are members, so they are removed when the fixture is destroyed, after
    // TearDown has run.
    QTemporaryDir state;
    QString statePath;
    QTemporaryDir work;
    QString workPath;
    QByteArray oldState;
    mode_t oldMask = 0;
};

// The copy follows the text within 2 seconds, privately, and goes when the
// text is saved, opened over or given up, and not otherwise.
TEST_F(Recovery, CopyFollowsTheTextUntilItIsLeft) {
    // Each row is one way of leaving the text: act queues the answers it needs and triggers the
    // action, and kept says whether the copy must still be there afterwards.
    const struct {
        const char* name;
        std::function<void(FakeDialogs&, const QString&)> act;
        bool kept;
    } rows[] = {
        {"saved",
         [](FakeDialogs& d, const QString& dir) {
             d.fileNames.push_back(dir + QStringLiteral("/zapis.txt"));
             MenuAction("saveTextAction")->trigger();
         },
         false},
        {"another text opened after Nie",
         [](FakeDialogs& d, const QString& dir) {
             d.unsavedWorkAnswers.push_back(QStringLiteral("no"));
             d.fileNames.push_back(dir + QStringLiteral("/00012.txt"));
             MenuAction("openTextAction")->trigger();
         },
         false},
        {"Nie on leaving",
         [](FakeDialogs& d, const QString&) {
             d.unsavedWorkAnswers.push_back(QStringLiteral("no"));
             MenuAction("quitAction")->trigger();
         },
         false},
        {"typed away again, then left",
         [](FakeDialogs&, const QString&) {
             // Eight backspaces undo exactly what was typed: 4 letters of "żółw", 1 line break and
             // the 3 letters of "abc". The text is back to what the file holds, so no answer is
             // queued for the quit that follows.
             Type(TextEdit(), QStringLiteral("\b\b\b\b\b\b\b\b"));
             MenuAction("quitAction")->trigger();
         },
         false},
        {"Anuluj on leaving",
         [](FakeDialogs& d, const QString&) {
             d.unsavedWorkAnswers.push_back(QStringLiteral("cancel"));
             MenuAction("quitAction")->trigger();
         },
         true},
        {"session ends without leave to ask",
         [](FakeDialogs&, const QString&) {
             // False means the user may not be asked. The session may end all the same, and the
             // close that follows has no answer queued either, so the copy is what remains of the
             // unsaved text.
             EXPECT_TRUE(Document().MayEndSession(false));
             Window()->close();
         },
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // An earlier row may have closed the window, and keys need a visible one.
        Window()->show();
        TypeIntoOpenedText();
        Type(TextEdit(), QStringLiteral("\rżółw"));
        const std::optional<palvero::RecoveredText> copy = OwnCopyAfterTwoSeconds();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->lines.ToStrings(), Area().Store().AllLines());
        EXPECT_EQ(copy->name, QFile::encodeName(Path(QStringLiteral("00012.txt"))).toStdString());
        EXPECT_EQ(ModeOf(Folder()), 0700);
        // An assertion and not an expectation, because the next line takes the first entry and an
        // empty list has none.
        ASSERT_EQ(Copies().size(), 1);
        EXPECT_EQ(ModeOf(QDir(Folder()).filePath(Copies()[0])), 0600);

        row.act(dialogs, work.path());
        // The writer's work has to be done before the folder is listed, or a copy about to be
        // removed could still be counted.
        Document().Recovery()->Flush();
        EXPECT_EQ(Copies().size(), row.kept ? 1 : 0);
        if (row.kept) {
            const std::optional<palvero::RecoveredText> kept = OwnCopyAfterTwoSeconds();
            ASSERT_TRUE(kept);
            // The area stores one byte per letter here: "żółw" is \xbf, \xf3, \xb3 and a plain w.
            // The w is no hex digit, so it does not run into the escape before it.
            EXPECT_EQ(kept->lines.ToStrings(), (Lines{"Ala", "abc", "\xbf\xf3\xb3w"}));
        }
        Window()->show();
        // Rows that keep their copy would otherwise hand it on to the next row, which expects
        // exactly one file in the folder.
        Document().Recovery()->Discard();
        Document().Recovery()->Flush();
        EXPECT_TRUE(Copies().isEmpty());
    }
}

// Every answer to the offer at start, newest copy first; Tak restores one
// text and the rest wait.
TEST_F(Recovery, AnswersToTheOffer) {
    const struct {
        const char* name;
        // Queued answers for the Tak/Nie/Anuluj offers; yesNo below holds those for the question
        // whether to delete, which follows a "Nie". A "no" there leaves the copy in place and
        // still moves on to the next older one.
        QStringList threeWay;
        QStringList yesNo;
        QStringList kinds;
        Lines area;  // what the area holds afterwards
        // Counts the abandoned copies still waiting, without the one a restored text gets for
        // itself. "Tak" leaves the older copy, so 1 here and 2 files in the folder.
        int copiesLeft;
    } rows[] = {
        {"Tak", {"yes"}, {}, {"threeway"}, {"Nowszy", "tekst"}, 1},
        {"Nie, Tak, then Tak for the older",
         {"no", "yes"},
         {"yes"},
         {"threeway", "question", "threeway"},
         {"Starszy", ""},
         0},
        {"Nie, Nie, then Anuluj",
         {"no", "cancel"},
         {"no"},
         {"threeway", "question", "threeway"},
         {""},
         2},
        {"Anuluj", {"cancel"}, {}, {"threeway"}, {""}, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows that end in "Anuluj" or restore just one text leave copies behind; they must not be
        // offered in the next row.
        for (const QString& name : Copies()) QFile::remove(QDir(Folder()).filePath(name));
        // The older copy is written first and the newer second, so the order of the offers has to
        // come from the age and not from the row's own order of making them reversed by chance.
        AbandonedCopy("/tmp/teksty/00003.txt", {"Starszy", ""}, 120);
        AbandonedCopy("00007.txt", {"Nowszy", "tekst"}, 60);
        dialogs.shown.clear();
        for (const QString& a : row.threeWay) dialogs.threeWayAnswers.push_back(a);
        for (const QString& a : row.yesNo) dialogs.answers.push_back(a);
        // No text open: nothing of the emptied area is kept.
        Document().SetCurrentFileName(QString());
        Area().Clear();

        const bool restored = Document().OfferRecoveredText();
        Document().Recovery()->Flush();
        EXPECT_EQ(Kinds(), row.kinds);
        EXPECT_TRUE(
            dialogs.Texts(QStringLiteral("threeway"))[0].startsWith(kOfferStart + "00007.txt, "));
        // More than two dialogs means the first offer was declined and a second one came, which
        // must name the older copy.
        if (row.kinds.size() > 2) {
            EXPECT_TRUE(dialogs.Texts(QStringLiteral("threeway"))[1].startsWith(
                kOfferStart + "/tmp/teksty/00003.txt, "));
            EXPECT_EQ(dialogs.Texts(QStringLiteral("question")), QStringList{kDeleteQuestion});
            // The second dialog is the question about deleting for good. Tak must not be its
            // default, so that a hasty Return does not destroy the text.
            EXPECT_FALSE(dialogs.shown[1].yesIsDefault);
        }
        EXPECT_EQ(Area().Store().AllLines(), row.area);
        // The expected area tells the outcome: restored texts in the table have two lines, while
        // an area left alone holds a single empty one.
        EXPECT_EQ(restored, row.area.size() > 1);
        // A restored text's own copy replaces the one it came from.
        EXPECT_EQ(Copies().size(), row.copiesLeft + (restored ? 1 : 0));
        if (restored) {
            EXPECT_TRUE(Document().TextIsUnsaved());
            // The caret stands after the last character, ready to type on. Undo must have nothing
            // to take back, since a step back would lead to the area before the restore.
            EXPECT_EQ(Area().SelStart(), Area().Store().TextLength());
            EXPECT_FALSE(EditorCanUndo());
            ExpectViewInStep();
            // Removing the file at the top of the next row would not be enough, as the running
            // program writes a removed copy again. The journal itself has to give the text up.
            Document().Recovery()->Discard();
            Document().Recovery()->Flush();
        }
    }
    // A restored text keeps its name and folder: saving offers its file.
    AbandonedCopy(QFile::encodeName(Path(QStringLiteral("00003.txt"))).toStdString(),
                  {"Ala", "abc", ""}, 10);
    // Assigned and not appended, so the list holds this one answer whatever the rows above left in
    // it.
    dialogs.threeWayAnswers = {QStringLiteral("yes")};
    ASSERT_TRUE(Document().OfferRecoveredText());
    EXPECT_EQ(Document().CurrentFileName(), Path(QStringLiteral("00003.txt")));
    dialogs.fileNames.push_back(Path(QStringLiteral("00003.txt")));
    MenuAction("saveTextAction")->trigger();
    EXPECT_EQ(dialogs.shown.back().text,
              QStringLiteral("Plik został zapisany we wskazanej lokalizacji."));
    // The empty last line adds no line break of its own: {"Ala", "abc", ""} is saved as two lines,
    // each ending in \r\n.
    EXPECT_EQ(ReadBytes(Path(QStringLiteral("00003.txt"))), kBlock0 + "Ala\r\nabc\r\n");
}

// A copy that cannot be read is named and left; a running program's copy,
// this one's included, is never offered.
TEST_F(Recovery, UnreadableAndLiveCopies) {
    TypeIntoOpenedText();
    // Writes the copy at once, without the 2 seconds of waiting, so a live copy lies beside the
    // broken one when the offer is made.
    ASSERT_TRUE(Document().KeepRecoveryCopy());
    const QString broken = QDir(Folder()).filePath(QStringLiteral("123-456-zepsuta.journal"));
    WriteBytes(broken, "PALVREC nie do odczytu");
    dialogs.shown.clear();
    EXPECT_FALSE(Document().OfferRecoveredText());
    // One error and no three-way question: the broken copy was reported, and this program's own
    // was passed over.
    EXPECT_EQ(Kinds(), QStringList{QStringLiteral("error")});
    EXPECT_EQ(
        dialogs.Texts(QStringLiteral("error")),
        QStringList{QStringLiteral("Nie można odczytać kopii niezapisanego tekstu:\n") + broken});
    EXPECT_EQ(ReadBytes(broken), "PALVREC nie do odczytu");
    // The broken copy and the live one are both still there; reporting an error must not delete
    // anything.
    EXPECT_EQ(Copies().size(), 2);
}

// A recovery folder that others may write is not used: the start says so
// with its path, and the text is edited and saved as before.
TEST_F(Recovery, FolderOthersMayWriteIsRefused) {
    // A folder apart from the fixture's, because the fixture's window is already running on its
    // own.
    const QString open = state.filePath(QStringLiteral("otwarty"));
    ASSERT_TRUE(QDir().mkpath(open + QStringLiteral("/palvero/recovery")));
    ASSERT_EQ(
        ::chmod(QFile::encodeName(open + QStringLiteral("/palvero/recovery")).constData(), 0777),
        0);
    qputenv("XDG_STATE_HOME", QFile::encodeName(open));
    // A second window, made after the variable has changed, so that it starts on the open folder.
    // A null Recovery() is how it shows that no copies are kept.
    MainWindow window;
    EXPECT_EQ(window.document().Recovery(), nullptr);
    dialogs.shown.clear();
    EXPECT_FALSE(window.document().OfferRecoveredText());
    EXPECT_EQ(dialogs.Texts(QStringLiteral("error")),
              QStringList{QStringLiteral("Nie można przechowywać kopii niezapisanego tekstu w "
                                         "folderze:\n") +
                          open + QStringLiteral("/palvero/recovery")});
    EXPECT_TRUE(QDir(open + QStringLiteral("/palvero/recovery")).isEmpty());
    qputenv("XDG_STATE_HOME", QFile::encodeName(statePath));
}

// The copy a killed program left: SIGKILL right after the last key, once
// 2 seconds have gone by.
const char kKillChild[] = "PALVERO_RECOVERY_CHILD";

// The DISABLED_ prefix keeps this out of a normal run. KilledProgramIsRestored starts it in a
// process of its own, which it ends by killing itself.
TEST_F(Recovery, DISABLED_KilledWhileTyping) {
    const QByteArray how = qgetenv(kKillChild);
    // Without the variable there is no parent waiting, and the kill below would end a whole run
    // started with disabled tests included.
    if (how.isEmpty()) GTEST_SKIP() << "run by KilledProgramIsRestored";
    if (how == "opened") {
        TypeIntoOpenedText();
    } else {
        // The other case is a text that has no file yet: number 7 makes a text called 00007.txt
        // whose first line is "00007", and the typing goes on below it.
        NewTextWindow()->showAndRaise();
        Type(NewTextNumber(), QStringLiteral("7"));
        QTest::mouseClick(NewTextOk(), Qt::LeftButton);
        Type(TextEdit(), QStringLiteral("\rAla"));
    }
    Type(TextEdit(), QStringLiteral("\rżółw"));
    // Records the area for the parent, which cannot see this process's memory. No key is typed
    // after this, so the file stays true up to the kill.
    WriteBytes(Path(QStringLiteral("lines")), Joined(Area().Store().AllLines()));
    // The longest time a change may take to reach the copy. SIGKILL cannot be caught, so nothing
    // is flushed or tidied at the end and the parent finds just what the timer had written.
    QTest::qWait(2000);
    ::kill(::getpid(), SIGKILL);
}

TEST_F(Recovery, KilledProgramIsRestored) {
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const struct {
        const char* how;
        QString name;
        Lines lines;
        // The expected bytes after saving, or empty for the new text, which has no file that
        // another program could have changed; the part on saving is then passed over.
        std::string saved;
    } rows[] = {
        {"opened",
         Path(QStringLiteral("00012.txt")),
         {"Ala", "abc", "żółw"},
         kBlock0 + "Ala\r\nabc\r\n\xbf\xf3\xb3w\r\n"},
        {"new", QStringLiteral("00007.txt"), {"00007", "Ala", "żółw"}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kKillChild), QString::fromLatin1(row.how));
        environment.insert(QString::fromLatin1(kChildState), statePath);
        environment.insert(QString::fromLatin1(kChildWork), workPath);
        // The killed child cannot remove its own temporary folders. Made inside the work folder,
        // they go when the parent removes that.
        environment.insert(QStringLiteral("TMPDIR"), work.path());
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(work.path());
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(self, {QStringLiteral("--gtest_filter=Recovery.DISABLED_KilledWhileTyping"),
                           QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(child.waitForFinished(120000));
        // QProcess reports death by a signal as CrashExit. A normal exit would mean that the child
        // stopped before it reached the kill.
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();

        dialogs.shown.clear();
        dialogs.threeWayAnswers.push_back(QStringLiteral("yes"));
        ASSERT_TRUE(Document().OfferRecoveredText());
        ASSERT_EQ(dialogs.Texts(QStringLiteral("threeway")).size(), 1);
        EXPECT_TRUE(
            dialogs.Texts(QStringLiteral("threeway"))[0].startsWith(kOfferStart + row.name + ", "));
        EXPECT_TRUE(dialogs.Texts(QStringLiteral("threeway"))[0].endsWith(
            QStringLiteral(". Przywrócić go?")));
        EXPECT_EQ(Document().CurrentFileName(), row.name);
        // Byte for byte what the killed program's area held.
        EXPECT_EQ(Joined(Area().Store().AllLines()), ReadBytes(Path(QStringLiteral("lines"))));
        ExpectViewInStep();
        if (!row.saved.empty()) {
            // Another program's work on the file since the killed program
            // opened it is not overwritten without the question: "Nie"
            // keeps it, "Tak" saves.
            WriteBytes(row.name, kBlock0 + "Zmieniony\r\n");
            // "no" comes first and must not settle the matter: the next attempt has to ask again.
            // After "yes" the file holds the restored text in place of "Zmieniony".
            for (const char* answer : {"no", "yes"}) {
                dialogs.shown.clear();
                dialogs.answers.push_back(QString::fromLatin1(answer));
                dialogs.fileNames.push_back(row.name);
                MenuAction("saveTextAction")->trigger();
                EXPECT_EQ(dialogs.Texts(QStringLiteral("question")),
                          QStringList{QStringLiteral(
                              "Plik został zmieniony przez inny program. Zapisać mimo to?")});
            }
            EXPECT_EQ(ReadBytes(row.name), row.saved);
        }
        // The next row expects a single offer, so this text is given up before it starts.
        dialogs.unsavedWorkAnswers.push_back(QStringLiteral("no"));
        EXPECT_TRUE(Document().MayLeaveText());
    }
}

// A second program that cannot see this one's process (another PID
// namespace, as in a container or on another machine) is offered an
// abandoned copy but never this program's live one, which it would delete
// on "Nie" then "Tak".
TEST_F(Recovery, DISABLED_SecondProgram) {
    if (qEnvironmentVariableIsEmpty(kChildState)) GTEST_SKIP() << "run by LiveCopyIsNotOffered";
    // Two answers of each kind, though one offer is expected. Were the live copy offered as well,
    // it would be declined and deleted here, and the parent would see it in both the names and the
    // folder.
    dialogs.threeWayAnswers = {QStringLiteral("no"), QStringLiteral("no")};
    dialogs.answers = {QStringLiteral("yes"), QStringLiteral("yes")};
    EXPECT_FALSE(Document().OfferRecoveredText());
    QStringList offered;
    for (const QString& text : dialogs.Texts(QStringLiteral("threeway"))) {
        // Drops the fixed start and takes what comes before the first ", ", so an offer for
        // porzucony.txt gives "porzucony.txt". This works for names that hold no ", " themselves.
        offered << text.mid(kOfferStart.size()).section(QStringLiteral(", "), 0, 0);
    }
    WriteBytes(Path(QStringLiteral("offered")), offered.join(u'\n').toStdString());
}

TEST_F(Recovery, LiveCopyIsNotOfferedToAnotherPidNamespace) {
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()) GTEST_SKIP() << "unshare is needed to start a second program";
    TypeIntoOpenedText();
    ASSERT_TRUE(Document().KeepRecoveryCopy());
    const QStringList before = Copies();
    ASSERT_EQ(before.size(), 1);
    // The second program must have something it may offer; otherwise an empty result could just
    // mean that it looked in the wrong folder.
    AbandonedCopy("porzucony.txt", {"porzucony"}, 30);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildState), statePath);
    environment.insert(QString::fromLatin1(kChildWork), workPath);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Resolved here, because inside unshare the link /proc/self/exe would name another program.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    // A new PID namespace applies to children of the process that asks for it, hence --fork.
    // --mount-proc gives the child a /proc of that namespace, in which this process does not
    // appear.
    child.start(unshare,
                {QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("--mount-proc"),
                 self, QStringLiteral("--gtest_filter=Recovery.DISABLED_SecondProgram"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const std::string output = child.readAll().toStdString();
    // Many machines do not let ordinary users make namespaces. That says nothing about the
    // program, so the test is skipped and not failed.
    if (output.find("unshare failed") != std::string::npos) {
        GTEST_SKIP() << "this machine refuses a new PID namespace: " << output;
    }
    ASSERT_EQ(child.exitCode(), 0) << output;
    // The abandoned copy was offered and, on "Nie" then "Tak", deleted; this
    // program's copy was not offered and is still the text, written on.
    EXPECT_EQ(ReadBytes(Path(QStringLiteral("offered"))), "porzucony.txt");
    // The same list as before the abandoned copy was added: that one is gone, and the live one is
    // there under its old name.
    EXPECT_EQ(Copies(), before);
    // One more key shows that the copy is still being written to and not just lying there: "abc"
    // becomes "abcd" in the same file.
    Type(TextEdit(), QStringLiteral("d"));
    const std::optional<palvero::RecoveredText> copy = OwnCopyAfterTwoSeconds();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->lines.ToStrings(), (Lines{"Ala", "abcd"}));
    EXPECT_EQ(Copies(), before);
}

// A copy removed under the running program is written again, whole: by the
// next change, or by the last write before a signal ends the program.
TEST_F(Recovery, RemovedCopyIsWrittenAgain) {
    const struct {
        const char* name;
        // What happens after the removal: one row makes a change, the other asks for the copy to
        // be kept without any change to the text.
        std::function<void()> act;
        Lines lines;
    } rows[] = {
        {"next key", [] { Type(TextEdit(), QStringLiteral("x")); }, {"Ala", "abcx"}},
        {"signal", [] { EXPECT_TRUE(Document().KeepRecoveryCopy()); }, {"Ala", "abc"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TypeIntoOpenedText();
        ASSERT_TRUE(Document().KeepRecoveryCopy());
        ASSERT_EQ(Copies().size(), 1);
        // On Linux a process that holds a removed file open can go on writing to it without an
        // error, so the program has to notice by itself that the name is gone.
        ASSERT_TRUE(QFile::remove(QDir(Folder()).filePath(Copies()[0])));
        row.act();
        const std::optional<palvero::RecoveredText> copy = OwnCopyAfterTwoSeconds();
        ASSERT_TRUE(copy);
        // The full text is expected, "Ala" included. A new file holding just the last change would
        // not do.
        EXPECT_EQ(copy->lines.ToStrings(), row.lines);
        EXPECT_EQ(Copies().size(), 1);
        EXPECT_EQ(ModeOf(QDir(Folder()).filePath(Copies()[0])), 0600);
    }
}

// The first folder fills up while the operator types. The program runs in a
// mount namespace of its own whose /var/tmp is a tmpfs of the test's, so the
// second folder is the real path under /var/tmp and the machine's own is not
// touched.
const char kFillChild[] = "PALVERO_RECOVERY_FILL";

// Writes a file into the folder until the disk holding it is full.
void FillDisk(const QString& folder) {
    // The file is left in place, so the disk stays full after this returns.
    // CopyMovesWhenTheFolderFills removes it by name to make room again.
    QFile filler(folder + QStringLiteral("/wypelnienie"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly)) << folder.toStdString();
    const QByteArray block(4096, 'f');
    // QFile buffers its writes, so the flush is what makes a full disk show up here. Single bytes
    // then use up any remainder smaller than a block.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    while (filler.write(block.left(1)) == 1 && filler.flush()) {
    }
}

TEST_F(Recovery, DISABLED_FolderFillsWhileTyping) {
    const QByteArray how = qgetenv(kFillChild);
    if (how.isEmpty()) GTEST_SKIP() << "run by CopyMovesWhenTheFolderFills";
    // The second start of the "fallback" case, with room on the disk again. It must first say
    // where the copy was kept and then offer it.
    if (how == "restore") {
        dialogs.threeWayAnswers.push_back(QStringLiteral("yes"));
        ASSERT_TRUE(Document().OfferRecoveredText());
        EXPECT_EQ(Kinds(), (QStringList{QStringLiteral("message"), QStringLiteral("threeway")}));
        EXPECT_EQ(dialogs.Texts(QStringLiteral("message")),
                  QStringList{QStringLiteral("Kopia niezapisanego tekstu była przechowywana w "
                                             "folderze:\n") +
                              QString::fromStdString(palvero::FallbackRecoveryFolderPath())});
        EXPECT_EQ(Joined(Area().Store().AllLines()), ReadBytes(Path(QStringLiteral("lines"))));
        dialogs.unsavedWorkAnswers.push_back(QStringLiteral("no"));
        EXPECT_TRUE(Document().MayLeaveText());
        return;
    }
    ASSERT_NE(Document().Recovery(), nullptr);
    TypeIntoOpenedText();
    // The copy has to be in the first folder before the disk fills, so that it is a move that gets
    // tested and not a first write.
    ASSERT_TRUE(Document().KeepRecoveryCopy());
    dialogs.shown.clear();
    FillDisk(statePath);
    if (how == "both") FillDisk(QStringLiteral("/var/tmp"));
    // Keys until the copy no longer fits where it was, then as many again:
    // one message for them all.
    const auto key = [this] {
        // Flushing after each key makes every key a write of its own, so the first one that no
        // longer fits is noticed at once.
        Type(TextEdit(), QStringLiteral("x"));
        Document().Recovery()->Flush();
        // The writer's word comes as an event.
        QApplication::processEvents();
    };
    // The limit of 2000 ends the loop even if no message comes; the parent then finds an empty
    // list of messages. The 40 further keys would bring out a message repeated for each key.
    for (int i = 0; i < 2000 && dialogs.shown.empty(); ++i) key();
    for (int i = 0; i < 40; ++i) key();
    QStringList texts;
    for (const auto& shown : dialogs.shown) texts << shown.kind + u':' + shown.text;
    // The work folder lies outside the disks that were filled, so these two files can still be
    // written.
    WriteBytes(Path(QStringLiteral("messages")), texts.join(u'\n').toStdString());
    WriteBytes(Path(QStringLiteral("lines")), Joined(Area().Store().AllLines()));
    // Just this case leaves a copy to be restored, so it ends as a crash. The others finish
    // normally with exit code 0.
    if (how == "fallback") ::kill(::getpid(), SIGKILL);
}

TEST_F(Recovery, CopyMovesWhenTheFolderFills) {
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()) GTEST_SKIP() << "unshare is needed for a /var/tmp of the test's own";
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) GTEST_SKIP() << "setpriv is needed to act as another user";
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    // Splitting /var/tmp/palvero-1000/recovery at the slashes gives an empty part 0, then var,
    // tmp, palvero-1000 and recovery, so part 3 is the folder that belongs to the user.
    const QString fallback = QString::fromStdString(palvero::FallbackRecoveryFolderPath());
    // The second folder as the program sees it: /var/tmp/palvero-<uid>/recovery.
    const QString ownFolder = fallback.section(u'/', 3, 3);
    // Stops in the middle of a word, because the rows finish it as "folderze" for one folder or
    // "folderach" for two.
    const QString cannotWrite =
        QStringLiteral("error:Nie można zapisać kopii niezapisanego tekstu w folder");
    const struct {
        const char* how;
        bool otherUserFirst;  // another user made /var/tmp/palvero-<uid> before
        QString message;      // after the first folder's path
    } rows[] = {
        {"fallback", false,
         QStringLiteral("ze:\n%1\nKopia jest teraz przechowywana w folderze:\n") + fallback},
        {"both", false,
         QStringLiteral("ach:\n%1\n") + fallback +
             QStringLiteral("\nKopia tekstu nie jest przechowywana.")},
        {"other user's", true,
         QStringLiteral("ach:\n%1\n") + fallback +
             QStringLiteral("\nKopia tekstu nie jest przechowywana.")},
    };
    // The destructor unmounts on every way out of the test, failed assertions and skips included.
    // It runs before the fixture's temporary folder is removed, which could not be done while
    // something is mounted inside. MNT_DETACH works even if a mount is still busy.
    struct Mounts {
        QStringList points;
        ~Mounts() {
            for (const QString& point : points) {
                ::umount2(QFile::encodeName(point).constData(), MNT_DETACH);
            }
        }
    } mounts;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        const QString base = state.filePath(QString::fromLatin1(row.how));
        const QString disk = base + QStringLiteral("/stan");
        const QString varTmp = base + QStringLiteral("/var-tmp");
        const QString rowWork = base + QStringLiteral("/praca");
        ASSERT_TRUE(QDir().mkpath(disk) && QDir().mkpath(varTmp) && QDir().mkpath(rowWork));
        // Made under the fixture's umask of 0: the first folder's path must
        // be one no one else may change.
        ASSERT_EQ(::chmod(QFile::encodeName(base).constData(), 0700), 0);
        // Two small disks: 64k for the first folder, so it fills quickly, and 256k to stand for
        // /var/tmp with the usual mode 1777, which lets any user create a folder there.
        for (const auto& [point, options] :
             {std::pair{disk, "size=64k,mode=0755"}, std::pair{varTmp, "size=256k,mode=1777"}}) {
            if (::mount("tmpfs", QFile::encodeName(point).constData(), "tmpfs", 0, options) != 0) {
                GTEST_SKIP() << "cannot mount a small tmpfs here";
            }
            // Added after a successful mount, so the destructor has no path to unmount that was
            // not mounted.
            mounts.points << point;
        }
        // The program started with /var/tmp replaced, after another user
        // took the name of its folder there where the row says so.
        const auto run = [&](const char* how) {
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(kFillChild), QString::fromLatin1(how));
            environment.insert(QString::fromLatin1(kChildState), disk);
            environment.insert(QString::fromLatin1(kChildWork), rowWork);
            environment.insert(QStringLiteral("TMPDIR"), rowWork);
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::MergedChannels);
            // The arguments are the disk to show as /var/tmp, yes or no, the folder's name and
            // setpriv; shift 4 leaves the program and its options. Passing paths as arguments
            // keeps the space and apostrophe of "other user's" out of the script text. The final
            // exec matters: the shell is replaced by the program, so its SIGKILL is seen as a
            // crash and not as an exit code of the shell.
            const QString script = QStringLiteral(
                "mount --bind \"$1\" /var/tmp || exit 97\n"
                "if [ \"$2\" = yes ] && [ ! -e \"/var/tmp/$3\" ]; then\n"
                "  \"$4\" --reuid=4242 --regid=4242 --clear-groups mkdir -m 0755 "
                "\"/var/tmp/$3\" || exit 98\n"
                "fi\n"
                "shift 4\n"
                "exec \"$@\"\n");
            // Private propagation keeps the bind mount inside the child's namespace, so the
            // machine's /var/tmp is unchanged. The "sh" after the script becomes $0, which makes
            // varTmp $1.
            child.start(unshare,
                        {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                         QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                         script, QStringLiteral("sh"), varTmp,
                         row.otherUserFirst ? QStringLiteral("yes") : QStringLiteral("no"),
                         ownFolder, setpriv, self,
                         QStringLiteral("--gtest_filter=Recovery.DISABLED_FolderFillsWhileTyping"),
                         QStringLiteral("--gtest_also_run_disabled_tests")});
            EXPECT_TRUE(child.waitForFinished(180000));
            // -1 stands for death by a signal; exit codes run from 0 to 255, so the two cannot be
            // confused.
            return std::pair{child.exitStatus() == QProcess::CrashExit ? -1 : child.exitCode(),
                             child.readAll().toStdString()};
        };
        const auto [status, output] = run(row.how);
        if (status == 1 && output.find("unshare failed") != std::string::npos) {
            GTEST_SKIP() << "this machine refuses a mount namespace: " << output;
        }
        const QString first = disk + QStringLiteral("/palvero/recovery");
        // The whole file is compared, so a second message, or the same one twice, fails as well.
        EXPECT_EQ(ReadBytes(rowWork + QStringLiteral("/messages")),
                  (cannotWrite + row.message.arg(first)).toStdString())
            << output;
        // The typing went on.
        EXPECT_TRUE(ReadBytes(rowWork + QStringLiteral("/lines")).find("xxxxx") !=
                    std::string::npos);
        // The bind mount exists just for the child. What it saw under /var/tmp is found here under
        // varTmp.
        const QString kept = varTmp + u'/' + ownFolder + QStringLiteral("/recovery");
        const QStringList keptCopies =
            QDir(kept).entryList({QStringLiteral("*.journal")}, QDir::Files | QDir::Hidden);
        // Made a std::string first, because comparing the two char pointers would compare
        // addresses and not text.
        if (std::string(row.how) != "fallback") {
            EXPECT_EQ(status, 0) << output;
            EXPECT_TRUE(keptCopies.isEmpty());
            continue;
        }
        // Killed: its copy waits under /var/tmp alone, and the next start,
        // once there is room again, restores it and says where it was.
        EXPECT_EQ(status, -1) << output;
        EXPECT_EQ(keptCopies.size(), 1);
        EXPECT_TRUE(QDir(first).entryList({QStringLiteral("*.journal")}, QDir::Files).isEmpty());
        // Removing the filler gives the first folder room again for the next start.
        ASSERT_TRUE(QFile::remove(disk + QStringLiteral("/wypelnienie")));
        const auto [restoreStatus, restoreOutput] = run("restore");
        EXPECT_EQ(restoreStatus, 0) << restoreOutput;
        // A skipped test also exits with 0, so the output has to show that one test really ran and
        // passed.
        EXPECT_TRUE(restoreOutput.find("[  PASSED  ] 1 test") != std::string::npos)
            << restoreOutput;
        EXPECT_TRUE(QDir(kept).entryList({QStringLiteral("*.journal")}, QDir::Files).isEmpty());
    }
}

// The set file left open when the program ends: asked after the text's
// question, on every way of leaving, and checked on the set file's bytes.
struct SetAnswer {
    const char* name;
    const char* answer;
    // True closes the window through its window handle, false goes through the quit action of the
    // menu; both must ask the same questions.
    bool byCloseBox;
    // Whether the window is gone afterwards. finished says whether the set file got its end mark,
    // which also brings a message.
    bool leaves;
    bool finished;
};

// GoogleTest finds this by the type of its argument, so it must stay in the same namespace as
// SetAnswer. Failures then show the name and not the raw bytes of the struct.
void PrintTo(const SetAnswer& answer, std::ostream* os) {
    *os << answer.name;
}

class SetFileOnLeaving : public Recovery, public ::testing::WithParamInterface<SetAnswer> {};

TEST_P(SetFileOnLeaving, AskedAfterTheText) {
    const SetAnswer& row = GetParam();
    const QString oldCurrent = QDir::currentPath();
    // The set is written to Zestawy under the current folder, so that is moved into the work
    // folder. It belongs to the whole process and is put back at the end.
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    ASSERT_TRUE(QDir(work.path()).mkdir(QStringLiteral("Zestawy")));
    TypeIntoOpenedText();
    MenuAction("newSetAction")->trigger();
    const SetWindowParts w = SetParts();
    w.number->setText(QStringLiteral("5"));
    w.title->setText(QStringLiteral("Zestaw"));
    QTest::mouseClick(w.setHeading, Qt::LeftButton);
    w.textNumber->setText(QStringLiteral("12"));
    w.pageCount->setText(QStringLiteral("3"));
    QTest::mouseClick(w.add, Qt::LeftButton);
    const QString setFile = Path(QStringLiteral("Zestawy/00005.txt"));
    const std::string before = ReadBytes(setFile);
    // Text 12 with 3 pages becomes "00012;003;". The file ends there, without "</Z>", so the set
    // is still open when the window is left.
    ASSERT_TRUE(before.ends_with("00012;003;\r\r\n")) << before;

    dialogs.shown.clear();
    dialogs.unsavedWorkAnswers.push_back(QStringLiteral("no"));
    dialogs.threeWayAnswers.push_back(QString::fromLatin1(row.answer));
    if (row.byCloseBox) {
        Window()->windowHandle()->close();
    } else {
        MenuAction("quitAction")->trigger();
    }
    QApplication::processEvents();
    QStringList expected = {QStringLiteral("unsaved"), QStringLiteral("threeway")};
    if (row.finished) expected << QStringLiteral("message");
    EXPECT_EQ(Kinds(), expected);
    EXPECT_EQ(dialogs.Texts(QStringLiteral("threeway")), QStringList{kSetQuestion});
    EXPECT_EQ(Window()->isVisible(), !row.leaves);
    // Finishing the set adds "</Z>" and changes nothing before it; "Nie" and "Anuluj" leave the
    // bytes as they were.
    EXPECT_EQ(ReadBytes(setFile), row.finished ? before + "</Z>" : before);
    // Left as it is, the file is not asked about again by the close that
    // follows an agreed end of the session.
    if (row.leaves && !row.finished) {
        // After "Nie" the set is still unfinished, yet MayLeave() must agree without asking. No
        // answer is queued for it.
        dialogs.shown.clear();
        Window()->show();
        EXPECT_TRUE(w.window->MayLeave());
        EXPECT_TRUE(dialogs.shown.empty());
    }
    QDir::setCurrent(oldCurrent);
}

// The last argument makes each row's name part of the test's name, so names must be unique and
// hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Answers, SetFileOnLeaving,
    ::testing::Values(SetAnswer{"Tak", "yes", false, true, true},
                      SetAnswer{"Nie", "no", false, true, false},
                      SetAnswer{"Anuluj", "cancel", false, false, false},
                      SetAnswer{"TakByCloseBox", "yes", true, true, true},
                      SetAnswer{"AnulujByCloseBox", "cancel", true, false, false}),
    [](const ::testing::TestParamInfo<SetAnswer>& info) { return info.param.name; });

// The real box of a Tak/Nie/Anuluj question: caption, icon, text, Polish
// buttons, Tak the default, Esc Anuluj.
TEST_F(Recovery, TheRealThreeWayQuestion) {
    // Puts the scripted dialogs aside so that the real message box opens.
    SetDialogs(nullptr);
    const struct {
        std::function<void(QMessageBox*)> answer;
        YesNoCancel expected;
    } rows[] = {
        {[](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, YesNoCancel::Cancel},
        {[](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, YesNoCancel::Yes},
        {[](QMessageBox* box) { box->button(QMessageBox::No)->click(); }, YesNoCancel::No},
    };
    for (const auto& row : rows) {
        QString caption, text;
        QStringList buttons;
        bool yesIsDefault = false;
        // AskYesNoCancel blocks in an event loop of its own until the box is answered, so the
        // answer has to be scheduled beforehand. The timer fires inside that loop, when the box is
        // the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            caption = box->windowTitle();
            text = box->text();
            for (QAbstractButton* b : box->buttons()) buttons << b->text();
            yesIsDefault = box->defaultButton() == box->button(QMessageBox::Yes);
            row.answer(box);
        });
        EXPECT_EQ(Dialogs().AskYesNoCancel(Window(), kSetQuestion), row.expected);
        EXPECT_EQ(caption, QStringLiteral("Palvero"));
        EXPECT_EQ(text, kSetQuestion);
        // The order of the buttons depends on the style in use, so they are compared sorted; "&"
        // marks the shortcut letter and sorts before "A".
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{"&Nie", "&Tak", "Anuluj"}));
        EXPECT_TRUE(yesIsDefault);
    }
    // Brings the scripted dialogs back before the fixture is torn down, so a question asked then
    // does not open a real box and wait.
    SetDialogs(&dialogs);
}

}  // namespace
