// Saving when the disk or the file system fails. Every failure must end
// with "Wystapił błąd zapisu.", the old file byte for byte as it was and no
// temporary file left; the text on screen stays as it was. Faults a test
// cannot make with a real disk come from a preloaded library
// (tests/shims/fault_shim.cpp) in a child process. Permission faults, which
// need an unprivileged user, are in save_open_test.cpp.
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "file_bytes.h"
#include "file_errors.h"
#include "page_document.h"
#include "page_file_bytes.h"
#include "saving_messages.h"

namespace {

using Lines = std::vector<std::string>;
using Strings = std::vector<std::string>;

// A laid-out text of `count` lines of 19 characters, about 21 bytes each
// in the file; all its lines, the empty one behind the last break included.
Lines Text(int count) {
    Lines lines;
    for (int i = 0; i < count; ++i) {
        lines.push_back(i % 9 == 8 ? std::string(20, '-')
                                   : "wiersz tekstu " + std::to_string(10000 + i));
    }
    lines.emplace_back();
    return lines;
}

// The page text file of a text, built by the program's own writer: what is
// tested here is what becomes of it on the way to the disk.
std::string FileOf(const Lines& text) {
    return PageTextFileBytes(Lines(text.begin(), text.end() - 1));
}

// Files are compared by size and first difference: they run to kilobytes.
std::string Differs(const std::string& expected, const std::string& actual) {
    if (expected == actual) return "";
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    return "expected " + std::to_string(expected.size()) + " bytes, found " +
           std::to_string(actual.size()) + ", first difference at " + std::to_string(at) +
           (actual.size() < 64 ? ": \"" + actual + "\"" : "");
}

// A tmpfs of the given size, gone again with the object.
class SmallDisk {
public:
    SmallDisk(const QString& path, const char* size) : path_(QFile::encodeName(path)) {
        QDir().mkpath(path);
        const std::string options = std::string("size=") + size;
        mounted_ = ::mount("tmpfs", path_.constData(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(path_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    QByteArray path_;
    bool mounted_ = false;
};

class SaveFaults : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    void ShowText(const Lines& lines) {
        Document().SetCurrentFileName(QStringLiteral("00012.txt"));
        Area().SetAllLines(lines);
        Area().SetSelStart(5);
    }

    // Saves to `target` and returns the messages shown. The cases put old
    // bytes back between saves, as another program would: the operator
    // answers Tak when asked whether to save over them.
    Strings Save(const QString& target) {
        dialogs.shown.clear();
        dialogs.fileNames.push_back(target);
        dialogs.answers.assign(1, QStringLiteral("yes"));
        MenuAction("saveTextAction")->trigger();
        Strings texts;
        for (const QString& text : dialogs.Texts(QStringLiteral("message"))) {
            texts.push_back(text.toStdString());
        }
        return texts;
    }

    void ExpectTextUnchanged(const Lines& lines) {
        EXPECT_EQ(Area().Store().AllLines(), lines);
        EXPECT_EQ(Area().SelStart(), 5);
        ExpectViewInStep();
    }

    QTemporaryDir dir;
};

// A real full disk: small tmpfs folders. The file is replaced only once
// the new bytes are safe, so the old and the new must fit side by side.
TEST_F(SaveFaults, FullDisk) {
    const struct {
        const char* name;
        const char* diskSize;
        std::size_t oldBytes;  // none: no old file
        int lines;
        bool fits;
    } rows[] = {
        // 12 KiB free; 10 KiB of text fits.
        {"fits beside the old file", "16k", 4096, 400, true},
        // About 14 KiB: held in the file's buffer until the flush.
        {"fails only when flushed", "16k", 4096, 650, false},
        {"fails while writing", "16k", 4096, 1200, false},
        {"fails with no old file", "16k", 0, 1200, false},
        {"new and old do not fit side by side", "64k", 40 * 1024, 1400, false},
        {"larger than the whole disk", "256k", 1000, 14000, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString mountPoint = dir.filePath(QStringLiteral("disk"));
        SmallDisk disk(mountPoint, row.diskSize);
        if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";

        const QString target = mountPoint + QStringLiteral("/00012.txt");
        const std::string old(row.oldBytes, 'o');
        if (row.oldBytes > 0) WriteBytes(target, old);
        const Lines text = Text(row.lines);
        ShowText(text);

        if (row.fits) {
            EXPECT_EQ(Save(target), Strings({kSaved}));
            EXPECT_EQ(Differs(FileOf(text), ReadBytes(target)), "");
        } else {
            EXPECT_EQ(Save(target), Strings({kSaveFailed}));
            EXPECT_EQ(Differs(row.oldBytes > 0 ? old : "<missing>", ReadBytes(target)), "");
        }
        EXPECT_EQ(Listing(mountPoint),
                  row.oldBytes > 0 || row.fits ? Strings({"00012.txt"}) : Strings());
        ExpectTextUnchanged(text);
    }
}

// The child's side of the preloaded faults: one save, the messages written
// to a report file for the parent.
const char kFaultChildTarget[] = "PALVERO_FAULT_CHILD_TARGET";
const char kFaultChildReport[] = "PALVERO_FAULT_CHILD_REPORT";

TEST_F(SaveFaults, DISABLED_FaultChildSave) {
    const QString target = qEnvironmentVariable(kFaultChildTarget);
    if (target.isEmpty()) GTEST_SKIP() << "run by InjectedFaults";
    const Lines text = Text(700);
    ShowText(text);
    const Strings shown = Save(target);
    QFile report(qEnvironmentVariable(kFaultChildReport));
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    for (const std::string& message : shown) report.write((message + "\n").c_str());
    ExpectTextUnchanged(text);
}

TEST_F(SaveFaults, InjectedFaults) {
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const struct {
        const char* fault;
        bool saved;
    } rows[] = {
        {"short", false},
        {"write", false},
        {"fsync", false},
        {"rename", false},
        // Closing fails only after the bytes were synced: they are safe.
        {"close", true},
        // Early writeback is only a hint; the fsync still makes them safe.
        {"writeback", true},
    };
    for (const auto& [fault, saved] : rows) {
        SCOPED_TRACE(fault);
        // Only this folder's files fail; the name is the shim's pattern.
        const QString folder = dir.filePath(QStringLiteral("faulty-") + QLatin1String(fault));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/00012.txt");
        const std::string old = "old text\r\n";
        WriteBytes(target, old);
        const QString report = dir.filePath(QStringLiteral("report-") + QLatin1String(fault));

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(PALVERO_FAULT_SHIM));
        environment.insert(QStringLiteral("PALVERO_FAULT"), QLatin1String(fault));
        environment.insert(QStringLiteral("PALVERO_FAULT_PATH"), folder);
        environment.insert(QString::fromLatin1(kFaultChildTarget), target);
        environment.insert(QString::fromLatin1(kFaultChildReport), report);
        // Whatever the child leaves, even when it is killed, stays in ours.
        environment.insert(QStringLiteral("TMPDIR"), dir.path());
        // A sanitizer build wants its runtime first; the shim comes before it.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) +
                               QStringLiteral(":verify_asan_link_order=0"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(self, {QStringLiteral("--gtest_filter=SaveFaults.DISABLED_FaultChildSave"),
                           QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const std::string output = child.readAll().toStdString();
        ASSERT_EQ(child.exitCode(), 0) << output;
        ASSERT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;

        EXPECT_EQ(ReadBytes(report), (saved ? kSaved : kSaveFailed) + "\n");
        EXPECT_EQ(Differs(saved ? FileOf(Text(700)) : old, ReadBytes(target)), "");
        EXPECT_EQ(Listing(folder), Strings({"00012.txt"}));
    }
}

// A save by copying (the file has a second name) killed mid-write: the old
// bytes are in "00012.txt~" beside the file, and the next start, the next
// open and the next save of the file say where. A save whose old bytes
// cannot be put back says so, naming the backup.
TEST_F(SaveFaults, CopyMethodKilledOrNotRestored) {
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    // The child's own state folder: the start later reads what it left.
    const QString state = dir.filePath(QStringLiteral("stan"));
    // The old text is longer than the half piece the child writes before
    // it stops: the file is left half new, half old.
    std::string old;
    for (int i = 0; i < 400; ++i) old += "stary wiersz " + std::to_string(1000 + i) + "\r\n";

    const auto runChild = [&](const char* fault, const QString& target) {
        const std::vector<std::string> environment = {
            "LD_PRELOAD=" PALVERO_FAULT_SHIM,
            std::string("PALVERO_FAULT=") + fault,
            // The target alone: the backup is written before, unnamed.
            "PALVERO_FAULT_PATH=" + target.toStdString(),
            std::string(kFaultChildTarget) + "=" + target.toStdString(),
            std::string(kFaultChildReport) + "=" +
                dir.filePath(QStringLiteral("report")).toStdString(),
            "PALVERO_CHILD_STATE_HOME=" + state.toStdString(),
            "TMPDIR=" + dir.path().toStdString(),
            // A sanitizer build wants its runtime first; the shim comes before it.
            "ASAN_OPTIONS=" + qEnvironmentVariable("ASAN_OPTIONS").toStdString() +
                ":verify_asan_link_order=0",
        };
        const pid_t child = ::fork();
        if (child == 0) {
            for (const std::string& variable : environment) ::putenv(::strdup(variable.c_str()));
            const std::string program = self.toStdString();
            ::execl(program.c_str(), program.c_str(),
                    "--gtest_filter=SaveFaults.DISABLED_FaultChildSave",
                    "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, WUNTRACED);
        if (WIFSTOPPED(status)) {
            // Stopped inside the write of the new bytes: killed there.
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        return status;
    };

    // Killed.
    const QString folder = dir.filePath(QStringLiteral("teksty"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/00012.txt");
    const QString backup = target + QStringLiteral("~");
    WriteBytes(target, old);
    ASSERT_TRUE(QFile::link(target, folder + QStringLiteral("/inny-link.txt")));
    ASSERT_EQ(::link(QFile::encodeName(target).constData(),
                     QFile::encodeName(folder + QStringLiteral("/twarda.txt")).constData()),
              0);
    const int status = runChild("stall", target);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const std::string halfWritten = ReadBytes(target);
    EXPECT_NE(halfWritten, old);
    EXPECT_NE(halfWritten, FileOf(Text(700)));
    EXPECT_EQ(ReadBytes(backup), old);
    EXPECT_EQ(Listing(folder), Strings({"00012.txt", "00012.txt~", "inny-link.txt", "twarda.txt"}));

    const QString left = LeftBackupMessage(target, backup);
    const QByteArray runState = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(state));
    {
        // The next start.
        dialogs.shown.clear();
        MainWindow window;
        window.openFileAtStart({});
        QApplication::processEvents();
        EXPECT_EQ(dialogs.Texts(QStringLiteral("message")), QStringList{left});
        // The next open, by another of the file's names.
        dialogs.shown.clear();
        ASSERT_TRUE(window.document().OpenTextFile(folder + QStringLiteral("/twarda.txt")));
        EXPECT_EQ(dialogs.Texts(QStringLiteral("message")), QStringList{left});
        // The next save: its own backup takes another name and goes.
        dialogs.shown.clear();
        dialogs.fileNames.push_back(folder + QStringLiteral("/inny-link.txt"));
        EXPECT_TRUE(window.document().SaveText());
        EXPECT_EQ(dialogs.Texts(QStringLiteral("message")),
                  (QStringList{QString::fromStdString(kSaved), left}));
        EXPECT_EQ(Listing(folder),
                  Strings({"00012.txt", "00012.txt~", "inny-link.txt", "twarda.txt"}));
        EXPECT_EQ(ReadBytes(backup), old);
        // Once the operator has removed the backup, nothing is said.
        ASSERT_TRUE(QFile::remove(backup));
        dialogs.shown.clear();
        window.document().TellLeftBackups();
        EXPECT_TRUE(dialogs.shown.empty());
    }

    // The old bytes cannot be put back: every write to the file fails.
    const QString stuck = dir.filePath(QStringLiteral("zablokowany"));
    ASSERT_TRUE(QDir().mkpath(stuck));
    const QString stuckTarget = stuck + QStringLiteral("/00012.txt");
    WriteBytes(stuckTarget, old);
    ASSERT_EQ(::link(QFile::encodeName(stuckTarget).constData(),
                     QFile::encodeName(stuck + QStringLiteral("/twarda.txt")).constData()),
              0);
    ASSERT_EQ(runChild("write", stuckTarget), 0)
        << ReadBytes(dir.filePath(QStringLiteral("report")));
    EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("report"))),
              kSaveFailed + "\n" +
                  RestoreFailedMessage(stuckTarget + QStringLiteral("~")).toStdString() + "\n");
    EXPECT_EQ(ReadBytes(stuckTarget + QStringLiteral("~")), old);
    {
        dialogs.shown.clear();
        MainWindow window;
        window.openFileAtStart({});
        QApplication::processEvents();
        EXPECT_EQ(dialogs.Texts(QStringLiteral("message")),
                  QStringList{LeftBackupMessage(stuckTarget, stuckTarget + QStringLiteral("~"))});
    }
    qputenv("XDG_STATE_HOME", runState);
}

// Targets that are not files: the program must not put a file in their
// place. Device nodes need root (or CAP_MKNOD); a FIFO does not.
TEST_F(SaveFaults, TargetsThatAreNotFiles) {
    const Lines text = Text(20);
    ShowText(text);

    const QString folder = dir.filePath(QStringLiteral("teczka"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/w-srodku")));
    EXPECT_EQ(Save(folder), Strings({kSaveFailed}));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(Listing(folder), Strings({"w-srodku"}));

    const QString fifo = dir.filePath(QStringLiteral("kolejka"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    EXPECT_EQ(Save(fifo), Strings({kSaveFailed}));
    struct stat status {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the FIFO was replaced";

    // A null device of our own, never the system's.
    const QString device = dir.filePath(QStringLiteral("urzadzenie"));
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        EXPECT_EQ(Save(device), Strings({kSaveFailed}));
        ASSERT_EQ(::lstat(QFile::encodeName(device).constData(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode)) << "the device node was replaced";
    }
    // No temporary file is left beside them.
    for (const std::string& name : Listing(dir.path())) {
        EXPECT_TRUE(name == "kolejka" || name == "teczka" || name == "urzadzenie") << name;
    }
    ExpectTextUnchanged(text);
}

// Through symbolic links the file they point to is written and the links
// stay; the file keeps its mode.
TEST_F(SaveFaults, LinksAndModes) {
    const Lines text = Text(20);
    const std::string saved = FileOf(text);
    ShowText(text);
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("teksty")));
    const QString real = dir.filePath(QStringLiteral("teksty/00012.txt"));
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    const QString linkToLink = dir.filePath(QStringLiteral("link-do-linku.txt"));
    ASSERT_TRUE(QFile::link(QStringLiteral("teksty/00012.txt"), link));  // relative
    ASSERT_TRUE(QFile::link(link, linkToLink));

    for (mode_t mode : {0600u, 0640u, 0755u, 0664u}) {
        SCOPED_TRACE(mode);
        WriteBytes(real, "old\r\n");
        ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), mode), 0);
        for (const QString& through : {link, linkToLink}) {
            WriteBytes(real, "old\r\n");
            EXPECT_EQ(Save(through), Strings({kSaved}));
            EXPECT_EQ(Differs(saved, ReadBytes(real)), "");
            struct stat status {};
            ASSERT_EQ(::lstat(QFile::encodeName(real).constData(), &status), 0);
            EXPECT_TRUE(S_ISREG(status.st_mode));
            EXPECT_EQ(status.st_mode & 07777, mode);
        }
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
        EXPECT_EQ(QFileInfo(linkToLink).isSymLink(), true);
    }
    EXPECT_EQ(Listing(dir.filePath(QStringLiteral("teksty"))), Strings({"00012.txt"}));

    // A link whose file does not exist yet gets it.
    const QString dangling = dir.filePath(QStringLiteral("nowy-link.txt"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("teksty/00013.txt")), dangling));
    EXPECT_EQ(Save(dangling), Strings({kSaved}));
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_EQ(Differs(saved, ReadBytes(dir.filePath(QStringLiteral("teksty/00013.txt")))), "");
}

}  // namespace
