// The set file when things go wrong: the program killed between entries, a
// disk that fills up while entries are added, and set numbers that cannot
// name a file in "Zestawy". Whatever happens, the file holds whole lines
// only, and a refused number writes nothing anywhere.
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <string>

#include "app_fixture.h"

namespace {

const QByteArray kTitleBlock =
    "<T>\r\r\nZestaw pr\xF3"
    "bny\r\r\n</T>\r\r\n<Z>\r\r\n";

QByteArray Entry(int i) {
    return QByteArray::number(10000 + i) + ";" + QByteArray::number(100 + i % 900) + ";\r\r\n";
}

// The set window over a temporary current directory holding "Zestawy".
class SetFileFaults : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(temp.isValid());
        oldCurrent = QDir::currentPath();
        ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("praca/Zestawy")));
        work = temp.filePath(QStringLiteral("praca"));
        ASSERT_TRUE(QDir::setCurrent(work));
        MenuAction("newSetAction")->trigger();
    }
    void TearDown() override {
        AppFixture::TearDown();
        QDir::setCurrent(oldCurrent);
    }

    static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    static void Ustaw(const QString& number) {
        SetParts().number->setText(number);
        SetParts().title->setText(QStringLiteral("Zestaw próbny"));
        Click(SetParts().setHeading);
    }
    static void Add(int i) {
        SetParts().textNumber->setText(QString::number(10000 + i));
        SetParts().pageCount->setText(QString::number(100 + i % 900));
        Click(SetParts().add);
    }

    static QByteArray Bytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Every file and folder under the temporary directory, with its size.
    QStringList Tree() const {
        QStringList entries;
        QDirIterator it(temp.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            entries << path + QLatin1Char(' ') + QString::number(QFileInfo(path).size());
        }
        entries.sort();
        return entries;
    }

    QTemporaryDir temp;
    QString work;
    QString oldCurrent;
};

// The child's side of the kill: "Ustaw", k times "Dodaj", then killed with
// no chance to flush or close anything.
const char kKillAfter[] = "PALVERO_SET_KILL_AFTER";

TEST_F(SetFileFaults, DISABLED_KilledChild) {
    const QByteArray after = qgetenv(kKillAfter);
    if (after.isEmpty()) GTEST_SKIP() << "run by KillAfterEntries";
    // The parent chose the folder; the fixture's own temporary one is unused.
    ASSERT_TRUE(QDir::setCurrent(qEnvironmentVariable("PALVERO_SET_KILL_DIR")));
    Ustaw(QStringLiteral("7"));
    for (int i = 0; i < after.toInt(); ++i) Add(i);
    ::kill(::getpid(), SIGKILL);
}

TEST_F(SetFileFaults, KillAfterEntries) {
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    for (int k : {0, 1, 2, 17, 120}) {
        SCOPED_TRACE(k);
        const QString folder = temp.filePath(QStringLiteral("kill-%1").arg(k));
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Zestawy")));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kKillAfter), QString::number(k));
        environment.insert(QStringLiteral("PALVERO_SET_KILL_DIR"), folder);
        // The child dies with its own temporary folder still there: it must
        // land in ours, which goes when this test ends.
        environment.insert(QStringLiteral("TMPDIR"), folder);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(self, {QStringLiteral("--gtest_filter=SetFileFaults.DISABLED_KilledChild"),
                           QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(child.waitForFinished(120000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();

        QByteArray expected = kTitleBlock;
        for (int i = 0; i < k; ++i) expected += Entry(i);
        EXPECT_EQ(Bytes(folder + QStringLiteral("/Zestawy/00007.txt")), expected);
        EXPECT_EQ(QDir(folder + QStringLiteral("/Zestawy")).entryList(QDir::Files | QDir::Hidden),
                  QStringList({QStringLiteral("00007.txt")}));
    }
}

// "Zestawy" on a tmpfs of one page: entries go in until one does not fit,
// which is reported and leaves nothing of itself; so does the one after
// it. The list shows only what is in the file.
TEST_F(SetFileFaults, DiskFullWhileAdding) {
    const QByteArray folder = QFile::encodeName(QDir(work).filePath(QStringLiteral("Zestawy")));
    if (::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=4k") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    }
    struct Unmount {
        QByteArray point;
        ~Unmount() { ::umount2(point.constData(), MNT_DETACH); }
    } unmount{folder};
    const QString file = QStringLiteral("Zestawy/00007.txt");

    Ustaw(QStringLiteral("7"));
    QByteArray expected = kTitleBlock;
    int added = 0;
    while (dialogs.Texts(QStringLiteral("error")).isEmpty() && added < 1000) {
        Add(added);
        if (dialogs.Texts(QStringLiteral("error")).isEmpty()) expected += Entry(added++);
    }
    // The whole message, word for word: a rename once put a member's name
    // in place of "Tekst".
    const QString refused = QStringLiteral(
                                "Nie można dopisać tekstu do pliku zestawu:\n%1\n"
                                "Tekst nie został dodany.")
                                .arg(QDir::current().absoluteFilePath(file));
    ASSERT_EQ(dialogs.Texts(QStringLiteral("error")), QStringList({refused}));
    EXPECT_GT(added, 200);
    EXPECT_EQ(Bytes(file), expected);
    EXPECT_EQ(SetParts().chosenTexts->text().count(QStringLiteral("Tekst ")), added);

    Add(added);
    EXPECT_EQ(dialogs.Texts(QStringLiteral("error")), QStringList({refused, refused}));
    EXPECT_EQ(Bytes(file), expected);
    EXPECT_EQ(SetParts().chosenTexts->text().count(QStringLiteral("Tekst ")), added);

    // "Zapisz": the four bytes of "</Z>" may still fit where an entry did not.
    Click(SetParts().save);
    if (expected.size() + 4 <= 4096) {
        EXPECT_EQ(dialogs.Texts(QStringLiteral("message")),
                  QStringList({QStringLiteral("Zestaw został zapisany.")}));
        EXPECT_EQ(Bytes(file), expected + "</Z>");
    } else {
        EXPECT_EQ(dialogs.Texts(QStringLiteral("error")).size(), 3);
        EXPECT_EQ(Bytes(file), expected);
    }
}

// The question on leaving, answered Tak, on a disk so full that not even
// "</Z>" fits: the failure is said over the set window, the program stays
// open, and the question answers by itself, not through a handler around it.
TEST_F(SetFileFaults, LeavingWhenTheEndCannotBeWritten) {
    const QByteArray folder = QFile::encodeName(QDir(work).filePath(QStringLiteral("Zestawy")));
    if (::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=4k") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    }
    struct Unmount {
        QByteArray point;
        ~Unmount() { ::umount2(point.constData(), MNT_DETACH); }
    } unmount{folder};
    const QString file = QStringLiteral("Zestawy/00007.txt");

    // A title of five characters makes a block of 27 bytes; with entries of
    // 13 bytes the page of 4096 fills to its last byte.
    SetParts().number->setText(QStringLiteral("7"));
    SetParts().title->setText(QStringLiteral("Lista"));
    Click(SetParts().setHeading);
    int added = 0;
    while (dialogs.Texts(QStringLiteral("error")).isEmpty() && added < 1000) Add(added++);
    ASSERT_EQ(dialogs.Texts(QStringLiteral("error")).size(), 1);
    const QByteArray full = Bytes(file);
    ASSERT_EQ(full.size(), 4096);

    const QString unfinished = QStringLiteral(
                                   "Nie można zakończyć pliku zestawu:\n%1\n"
                                   "Zestaw nie został zapisany.")
                                   .arg(QDir::current().absoluteFilePath(file));
    dialogs.shown.clear();
    dialogs.threeWayAnswers.push_back(QStringLiteral("yes"));
    MenuAction("quitAction")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_EQ(dialogs.Texts(QStringLiteral("error")), QStringList({unfinished}));
    EXPECT_TRUE(dialogs.Texts(QStringLiteral("message")).isEmpty());
    EXPECT_EQ(Bytes(file), full);

    dialogs.shown.clear();
    dialogs.threeWayAnswers.push_back(QStringLiteral("yes"));
    EXPECT_FALSE(SetParts().window->MayLeave());
    EXPECT_EQ(dialogs.Texts(QStringLiteral("error")), QStringList({unfinished}));
    EXPECT_TRUE(SetParts().save->isEnabled());
    EXPECT_EQ(Bytes(file), full);
}

// Numbers that cannot name a file in "Zestawy": refused or failing, with
// nothing written anywhere, and the number and title still open to change.
TEST_F(SetFileFaults, RefusedNumbersWriteNothing) {
    ASSERT_TRUE(QDir(work).mkpath(QStringLiteral("Zestawy/teczka.txt")));
    const QString numbers[] = {
        QStringLiteral("../../uciekinier"),
        QStringLiteral("/tmp/uciekinier"),
        QStringLiteral("a\\b"),
        QStringLiteral("/"),
        QStringLiteral("teczka"),                               // a folder of that name is there
        QString(300, u'9'),                                     // longer than a file name may be
        QStringLiteral("12") + QChar(0) + QStringLiteral("3"),  // a NUL would cut the name
    };
    const QStringList before = Tree();
    const QString outside = QFileInfo(temp.path()).dir().filePath(QStringLiteral("uciekinier.txt"));
    ASSERT_FALSE(QFileInfo::exists(outside));
    for (const QString& number : numbers) {
        SCOPED_TRACE(number.left(20).toStdString());
        dialogs.shown.clear();
        Ustaw(number);
        EXPECT_EQ(dialogs.Texts(QStringLiteral("error")).size(), 1);
        EXPECT_EQ(Tree(), before);
        EXPECT_FALSE(QFileInfo::exists(outside));
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/uciekinier.txt")));
        EXPECT_TRUE(SetParts().number->isEnabled());
        EXPECT_FALSE(SetParts().add->isEnabled());
        EXPECT_EQ(SetParts().chosenTexts->text(), QStringLiteral("Wybrane teksty:"));
    }
}

}  // namespace
