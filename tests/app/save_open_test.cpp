/*
 * Drives saving and opening of page texts through the window's own menu actions and checks the
 * bytes on disk, the text on screen and the dialogs shown. A test first queues what the operator
 * will answer (file names, yes or no) in the fixture's dialogs, then triggers the action, then
 * reads back what was shown. Files live in a temporary folder that belongs to one test. Failing
 * saves must leave the old file, the folder listing, the text and the caret as they were. Cases
 * that need a full disk or missing permissions use a small tmpfs and a child process run as an
 * ordinary user.
 */
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "error_display.h"
#include "file_bytes.h"
#include "formats/text_file_loader.h"
#include "pages/page_geometry.h"
#include "saving_messages.h"

namespace {

using Lines = std::vector<std::string>;
// Texts as UTF-8, which test failures print readably.
using Strings = std::vector<std::string>;

// The question asked when a line at a separator position holds something other than the separator:
// such a line has no place in the file, where a page block stands instead.
const std::string kLostText =
    "Tekst w wierszach separatorów nie zostanie zapisany. Zapisać mimo to?";
const std::string kSep = palvero::kSeparatorLine;

// A page block is three lines: an edge, the page number, an edge. On screen one separator line
// stands for the whole block, and the block of page 0 has no line at all.
const std::string kEdge = "<------------------>\r\n";
std::string Block(const std::string& number) {
    return kEdge + "<- Strona nr: " + number + " ->\r\n" + kEdge;
}

// The 12-line example: page 0, its separator, three lines of page 1.
const Lines kTwelve = {"   Tekst nr 00012", "L1",  "L2", "L3", "L4", "L5", "L6", "L7", kSep, "L9",
                       "\xB3\xB9",          "L11", ""};
const std::string kTwelveFile = Block("000") + "   Tekst nr 00012\r\nL1\r\nL2\r\nL3\r\nL4\r\n" +
                                "L5\r\nL6\r\nL7\r\n" + Block("001") + "L9\r\n\xB3\xB9\r\nL11\r\n";

class SaveOpen : public AppFixture {
protected:
    // A fatal failure in SetUp() keeps the test body from running, so the tests use the folder
    // without checking it again.
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // The texts of the dialogs of one kind shown so far.
    Strings Shown(const char* kind) const {
        // Collects since the last time a test cleared dialogs.shown, in the order shown. Tests
        // that save twice without clearing therefore expect two messages.
        Strings texts;
        for (const QString& text : dialogs.Texts(QString::fromLatin1(kind))) {
            texts.push_back(text.toStdString());
        }
        return texts;
    }

    // The text the window shows, with a caret that saving must not move.
    void ShowText(const Lines& lines, const QString& fileName = QStringLiteral("00012.txt")) {
        Document().SetCurrentFileName(fileName);
        Area().SetAllLines(lines);
        // The caret goes in last, after the text it points into. ExpectTextUnchanged() looks for
        // the same 5, so the two must be changed together.
        Area().SetSelStart(5);
    }
    void ExpectTextUnchanged(const Lines& lines, const QString& fileName) {
        EXPECT_EQ(Area().Store().AllLines(), lines);
        EXPECT_EQ(Area().SelStart(), 5);
        EXPECT_EQ(Document().CurrentFileName(), fileName);
        ExpectViewInStep();
    }
    // Queues a file name only. A test that expects a question must queue its answer before calling
    // this, because the dialogs are answered while trigger() runs.
    void Save(const QString& target) {
        dialogs.fileNames.push_back(target);
        MenuAction("saveTextAction")->trigger();
    }
    void Open(const QString& path) {
        // The text shown before is left without saving.
        if (Document().TextIsUnsaved()) dialogs.unsavedWorkAnswers.push_back(QStringLiteral("no"));
        dialogs.fileNames.push_back(path);
        MenuAction("openTextAction")->trigger();
    }

    // googletest builds a new fixture object for each test, so the folder starts empty and goes
    // away with its content when the test ends.
    QTemporaryDir dir;
};

TEST_F(SaveOpen, SaveWritesThePageTextFile) {
    ShowText(kTwelve, QStringLiteral("/home/operator/teksty/00012.txt"));
    // Offered without its folder; used as typed, with no extension added;
    // the second save replaces the file without a question.
    for (int round = 0; round < 2; ++round) {
        Save(Path(QStringLiteral("kopia")));
        EXPECT_EQ(ReadBytes(Path(QStringLiteral("kopia"))), kTwelveFile);
    }
    EXPECT_EQ(Shown("save"), Strings({"00012.txt", "00012.txt"}));
    EXPECT_EQ(Shown("message"), Strings({kSaved, kSaved}));
    EXPECT_TRUE(Shown("question").empty());
    EXPECT_EQ(Listing(dir.path()), Strings({"kopia"}));
    // The text was saved as "kopia", yet the document keeps the name it had: saving under another
    // name does not rename the text on screen.
    ExpectTextUnchanged(kTwelve, QStringLiteral("/home/operator/teksty/00012.txt"));
}

TEST_F(SaveOpen, SaveOffersTheNameBehindTheLastSeparator) {
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("00012.txt"), QStringLiteral("00012.txt")},
        {QStringLiteral("/a/b/00012.txt"), QStringLiteral("00012.txt")},
        {QString(), QString()},
    };
    // No file name is queued in this test, which is what makes the save dialog count as cancelled.
    // The last row is a text with no name yet, for which an empty name is offered.
    for (const auto& [current, offered] : rows) {
        dialogs.shown.clear();
        ShowText({""}, current);
        MenuAction("saveTextAction")->trigger();  // cancelled: nothing written, nothing said
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("save"));
        EXPECT_EQ(dialogs.shown[0].text.toStdString(), offered.toStdString());
    }
    EXPECT_TRUE(Listing(dir.path()).empty());
}

TEST_F(SaveOpen, SaveAsksBeforeDroppingTextAtASeparatorPosition) {
    Lines lines = kTwelve;
    lines[8] = "abc";
    const std::string old = "old file\r\n";
    const QString target = Path(QStringLiteral("00012.txt"));
    WriteBytes(target, old);
    ShowText(lines);

    dialogs.answers.push_back(QStringLiteral("no"));
    Save(target);
    // Exactly two dialogs, the file name and the question: after "no" neither success nor failure
    // is reported, and the old bytes stay.
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].kind, QStringLiteral("question"));
    EXPECT_EQ(dialogs.shown[1].caption, QStringLiteral("Palvero"));
    EXPECT_EQ(dialogs.shown[1].text.toStdString(), kLostText);
    // With No as the default, a hasty Enter does not drop the text.
    EXPECT_FALSE(dialogs.shown[1].yesIsDefault);
    EXPECT_EQ(ReadBytes(target), old);

    dialogs.answers.push_back(QStringLiteral("yes"));
    Save(target);
    EXPECT_EQ(ReadBytes(target), kTwelveFile);  // "abc" is gone, block 001 stands there
    EXPECT_EQ(Shown("question"), Strings({kLostText, kLostText}));
    EXPECT_EQ(Shown("message"), Strings({kSaved}));
    EXPECT_EQ(Listing(dir.path()), Strings({"00012.txt"}));
    ExpectTextUnchanged(lines, QStringLiteral("00012.txt"));
}

TEST_F(SaveOpen, SaveKeepsLinksAndPermissions) {
    const QString real = Path(QStringLiteral("real.txt"));
    const QString link = Path(QStringLiteral("link.txt"));
    WriteBytes(real, "old\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(real, link));
    ShowText(kTwelve);
    Save(link);
    // A save that renamed a new file over the given path would turn the link into a plain file.
    // The link must stay and the file behind it must get the bytes.
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
    EXPECT_EQ(ReadBytes(real), kTwelveFile);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &status), 0);
    // The mask drops the file type from st_mode and leaves the permission bits with setuid, setgid
    // and sticky.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(Shown("message"), Strings({kSaved}));
}

// Failures a privileged process meets too: the old file, if any, stays as it
// was and no temporary file is left.
TEST_F(SaveOpen, SaveFailsWhereNoFileCanBeWritten) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QString targets[] = {Path(QStringLiteral("folder")),
                               Path(QStringLiteral("missing/00012.txt"))};
    ShowText(kTwelve);
    for (const QString& target : targets) Save(target);
    EXPECT_EQ(Shown("message"), Strings({kSaveFailed, kSaveFailed}));
    // Besides temporary files this rules out that the save created the folder "missing" on its
    // own.
    EXPECT_EQ(Listing(dir.path()), Strings({"folder"}));
    EXPECT_TRUE(Listing(Path(QStringLiteral("folder"))).empty());
    ExpectTextUnchanged(kTwelve, QStringLiteral("00012.txt"));
}

TEST_F(SaveOpen, SaveFailsOnAFullDisk) {
    const QString disk = Path(QStringLiteral("disk"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("disk")));
    const QByteArray mountPoint = QFile::encodeName(disk);
    // Mounting needs privileges that an ordinary user's run lacks, so the test is skipped there
    // instead of failing.
    if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=16k") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    }
    // Unmounts on every way out of the test, a failed assertion included. As a local it is
    // destroyed before the fixture's temporary folder, which could not be removed with a disk
    // still mounted in it. MNT_DETACH works even while a file there is open.
    struct Unmount {
        QByteArray point;
        ~Unmount() { ::umount2(point.constData(), MNT_DETACH); }
    } unmount{mountPoint};

    const QString target = disk + QStringLiteral("/00012.txt");
    const std::string old(4096, 'o');
    WriteBytes(target, old);
    // 12 KiB are left. About 14 KiB of text stay in the file's write buffer
    // until the flush; 24 KiB go out in the write itself.
    for (int lineCount : {650, 1200}) {
        Lines lines(static_cast<std::size_t>(lineCount), "a line of text here");
        // Puts real separators at 8, 17, 26 and so on. Ordinary text there would bring up the
        // question about lost text, for which no answer is queued.
        for (std::size_t i = 8; i < lines.size(); i += 9) lines[i] = kSep;
        lines.emplace_back();
        dialogs.shown.clear();
        ShowText(lines);
        Save(target);
        EXPECT_EQ(Shown("message"), Strings({kSaveFailed})) << lineCount << " lines";
        EXPECT_EQ(ReadBytes(target), old) << lineCount << " lines";
        EXPECT_EQ(Listing(disk), Strings({"00012.txt"})) << lineCount << " lines";
        ExpectTextUnchanged(lines, QStringLiteral("00012.txt"));
    }
}

// Run in a child process as an unprivileged user (root ignores permissions);
// the directory comes from the parent.
const char kUnprivilegedDir[] = "PALVERO_UNPRIVILEGED_SAVE_DIR";

// The child's half of SaveRefusedWithoutPermission. The DISABLED_ prefix keeps it out of normal
// runs, and without the folder from the parent it skips itself. It checks only the messages; the
// parent checks the files afterwards.
TEST_F(SaveOpen, DISABLED_UnprivilegedChildSaveRefused) {
    const QString base = qEnvironmentVariable(kUnprivilegedDir);
    if (base.isEmpty()) GTEST_SKIP() << "run by SaveRefusedWithoutPermission";
    // A read-only file in a folder the user may write, and a writable file in
    // a folder the user may not write (no temporary file can go beside it).
    const QString targets[] = {base + QStringLiteral("/writable/readonly.txt"),
                               base + QStringLiteral("/locked/open.txt"),
                               base + QStringLiteral("/locked/new.txt")};
    ShowText(kTwelve);
    for (const QString& target : targets) Save(target);
    EXPECT_EQ(Shown("message"), Strings({kSaveFailed, kSaveFailed, kSaveFailed}));
}

TEST_F(SaveOpen, SaveRefusedWithoutPermission) {
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    QString program = self;
    QStringList arguments;
    // Root passes permission checks, so the child must run as another user: setpriv switches to
    // uid and gid 65534, drops the supplementary groups and then starts this same test program.
    // Run by an ordinary user, the program is started directly.
    if (::geteuid() == 0) {
        program = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (program.isEmpty()) GTEST_SKIP() << "setpriv is needed to drop root's privileges";
        arguments = {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                     QStringLiteral("--clear-groups"), self};
    }
    arguments << QStringLiteral("--gtest_filter=SaveOpen.DISABLED_UnprivilegedChildSaveRefused")
              << QStringLiteral("--gtest_also_run_disabled_tests");
    const std::string old = "old\r\n";
    const QString base = dir.path();
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("writable")));
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("locked")));
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("home")));
    WriteBytes(base + QStringLiteral("/writable/readonly.txt"), old);
    WriteBytes(base + QStringLiteral("/locked/open.txt"), old);
    auto path = [&](const char* name) { return QFile::encodeName(base + QLatin1String(name)); };
    // QTemporaryDir makes its folder accessible to the owner alone. Without this the child's user
    // could not even reach the files inside.
    ASSERT_EQ(::chmod(path("").constData(), 0755), 0);
    ASSERT_EQ(::chmod(path("/writable/readonly.txt").constData(), 0444), 0);
    ASSERT_EQ(::chmod(path("/locked").constData(), 0755), 0);
    ASSERT_EQ(::chmod(path("/locked/open.txt").constData(), 0666), 0);
    if (::geteuid() == 0) {
        // The child's user gets these three. "locked" and its open.txt stay with root, so mode
        // 0755 lets the child read the folder but create nothing in it, while the file itself is
        // writable through 0666.
        for (const char* owned : {"/writable", "/writable/readonly.txt", "/home"}) {
            ASSERT_EQ(::chown(path(owned).constData(), 65534, 65534), 0) << owned;
        }
    } else {
        // Here the child is the folder's owner, so the write bit itself has to go, and only after
        // open.txt was put there. It is given back at the end so that the temporary folder can be
        // deleted.
        ASSERT_EQ(::chmod(path("/locked").constData(), 0555), 0);
    }

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kUnprivilegedDir), base);
    // The home and runtime folders inherited from the parent may be closed to the child's user;
    // this one was handed over to it.
    environment.insert(QStringLiteral("HOME"), base + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), base + QStringLiteral("/home"));
    // Whatever the child leaves, even when it is killed, stays in ours.
    environment.insert(QStringLiteral("TMPDIR"), base + QStringLiteral("/home"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, arguments);
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code alone proves little: it is also 0 when the child skips its test or the filter
    // matches none. The summary line shows that one test really ran and passed.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();

    EXPECT_EQ(ReadBytes(base + QStringLiteral("/writable/readonly.txt")), old);
    EXPECT_EQ(ReadBytes(base + QStringLiteral("/locked/open.txt")), old);
    EXPECT_EQ(Listing(base + QStringLiteral("/writable")), Strings({"readonly.txt"}));
    EXPECT_EQ(Listing(base + QStringLiteral("/locked")), Strings({"open.txt"}));
    ::chmod(path("/locked").constData(), 0755);
}

TEST_F(SaveOpen, OpenTurnsBlocksIntoSeparators) {
    ShowText({"another text", ""}, QStringLiteral("00001.txt"));
    const QString file = Path(QStringLiteral("00012.txt"));
    WriteBytes(file, kTwelveFile);
    Open(file);
    EXPECT_EQ(Area().Store().AllLines(), kTwelve);
    // At the start of line 9, the first line behind the last block.
    EXPECT_EQ(Area().SelStart(), Area().LineIndex(9));
    EXPECT_EQ(Document().CurrentFileName(), file);
    ExpectViewInStep();
    EXPECT_EQ(Shown("open").size(), 1u);
    EXPECT_TRUE(Shown("error").empty());
    EXPECT_TRUE(Shown("message").empty());
}

// Small files, whose line 0 is deleted once when the import leaves it empty.
TEST_F(SaveOpen, OpenSmallFiles) {
    const struct {
        const char* name;
        std::string file;
        Lines lines;
        int caret;
    } rows[] = {
        {"empty file", "", {""}, 0},
        {"block of page 0 only", Block("000"), {""}, 0},
        {"empty first line", Block("000") + "\r\n\r\na\r\n", {"", "a", ""}, 0},
        {"LF only, no final line end", "<--\nb\n<- 1\nc", {"b", kSep, "c"}, 3 + 22},
        {"CR only, empty first line", "<--\r\rb\r<- 1\rc\r", {"b", kSep, "c", ""}, 0},
    };
    for (const auto& row : rows) {
        // Other text, another name and a caret at 5 come first, so that anything left over from
        // before the open shows up in the comparisons.
        ShowText({"another text", ""}, QStringLiteral("00001.txt"));
        const QString file = Path(QString::fromLatin1(row.name) + QStringLiteral(".txt"));
        WriteBytes(file, row.file);
        Open(file);
        EXPECT_EQ(Area().Store().AllLines(), row.lines) << row.name;
        EXPECT_EQ(Area().SelStart(), row.caret) << row.name;
        EXPECT_EQ(Document().CurrentFileName(), file) << row.name;
        ExpectViewInStep();
    }
    EXPECT_TRUE(Shown("error").empty());
}

TEST_F(SaveOpen, OpenFailuresChangeNothing) {
    const QString large = Path(QStringLiteral("large.txt"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Resizing gives the file its length, one byte over the limit, without writing any
        // content.
        ASSERT_TRUE(file.resize(static_cast<qint64>(palvero::kEditingAreaCapacity) + 1));
    }
    // One line more than the area holds, in a file far below the byte limit.
    const QString manyLines = Path(QStringLiteral("wiersze.txt"));
    // As many line breaks as the area holds lines, and the "x" behind the last break makes one
    // line more.
    WriteBytes(manyLines, std::string(palvero::kEditingAreaLineCapacity, '\n') + "x");
    const QString missing = Path(QStringLiteral("brak.txt"));
    const Lines lines = {"another text", ""};
    ShowText(lines, QStringLiteral("00001.txt"));
    Open(missing);
    Open(large);
    Open(manyLines);
    Open(QString());  // cancelled
    // Four opens but three errors: the cancelled one says nothing.
    EXPECT_EQ(Shown("error"),
              Strings({"Cannot open file " + missing.toStdString(), "Text exceeds memo capacity",
                       "Text exceeds memo capacity"}));
    EXPECT_TRUE(Shown("message").empty());
    ExpectTextUnchanged(lines, QStringLiteral("00001.txt"));
}

// What is not a regular file is refused at once on every way in: opening a
// FIFO with no writer would wait for one for good.
TEST_F(SaveOpen, NotAFileIsRefusedAtOnceOnEveryWayIn) {
    const QString fifo = Path(QStringLiteral("kolejka.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString socketPath = Path(QStringLiteral("gniazdo.txt"));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(socketPath);
    // Strictly less, so that a zero byte from the cleared structure still ends the copied path.
    ASSERT_LT(static_cast<std::size_t>(socketName.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketName.constData(), socketName.size());
    // It is bind() that creates the socket's entry in the folder.
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const QString folder = Path(QStringLiteral("teczka.txt"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const Lines lines = {"another text", ""};
    ShowText(lines, QStringLiteral("00001.txt"));

    // The ways in are the menu's dialog, a file dropped on the window and the path given at
    // program start. Each is tried with the FIFO, the socket and the folder, and the message must
    // be the same.
    const std::function<void(const QString&)> waysIn[] = {
        [this](const QString& path) { Open(path); },
        [this](const QString& path) {
            dialogs.unsavedWorkAnswers.push_back(QStringLiteral("no"));
            // As the drop filter runs it.
            RunHandler([&] { Document().OpenDroppedFile(path); });
        },
        [](const QString& path) {
            Window()->openFileAtStart(QFile::encodeName(path).toStdString());
            // Runs whatever the start has left in the event loop before the expectations look at
            // the dialogs.
            QApplication::processEvents();
        },
    };
    for (const auto& openBy : waysIn) {
        for (const QString& path : {fifo, socketPath, folder}) {
            dialogs.shown.clear();
            openBy(path);
            EXPECT_EQ(Shown("error"), Strings({"Cannot open file " + path.toStdString()}));
            ExpectTextUnchanged(lines, QStringLiteral("00001.txt"));
        }
    }
    ::close(socket);
}

// What is saved opens again as it was, in a folder whose name is not ASCII.
TEST_F(SaveOpen, SavedTextOpensAgain) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Teksty łódzkie")));
    const QString file = Path(QStringLiteral("Teksty łódzkie/00012.txt"));
    ShowText(kTwelve);
    Save(file);
    // Replaces both the text and the name, so that what is compared below can only have come from
    // the file.
    ShowText({"another text", ""}, QStringLiteral("00001.txt"));
    Open(file);
    EXPECT_EQ(Area().Store().AllLines(), kTwelve);
    EXPECT_EQ(Document().CurrentFileName(), file);
    ExpectViewInStep();
}

}  // namespace
