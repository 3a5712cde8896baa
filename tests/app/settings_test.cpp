/*
 * Drives the list of recent texts through the real menu actions, with file names queued for the
 * dialogs, and then reads the result back from the menu, the text area and a newly built
 * ProgramSettings. Building a new object is how the tests stand in for the next program start,
 * since it shows what reached the settings file. The last test puts unusable things at that file's
 * path and builds the settings and the window over them.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "file_bytes.h"
#include "program_settings.h"

namespace {

using Lines = std::vector<std::string>;

// Each test starts with no settings file, as on a first start.
class Settings : public AppFixture {
protected:
    // The file has to go before the base SetUp runs, so that nothing started there finds entries
    // left by an earlier test.
    void SetUp() override {
        QFile::remove(ProgramSettings::FilePath());
        AppFixture::SetUp();
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // The text holds its own name, so a test can tell from the lines on screen which file was
    // opened.
    QString Write(const QString& name) {
        WriteBytes(Path(name), name.toStdString() + "\r\n");
        return Path(name);
    }
    // The answer is queued first because the dialog asks for it while the action is being
    // triggered.
    void Open(const QString& path) {
        dialogs.fileNames.push_back(path);
        MenuAction("openTextAction")->trigger();
    }
    static QMenu* Recent() { return Part<QMenu>("recentMenu"); }
    static QStringList RecentItems() {
        QStringList items;
        for (QAction* action : Recent()->actions()) items << action->text();
        return items;
    }

    QTemporaryDir dir;
};

// "Ostatnio otwierane" lists the last eight texts opened or saved, newest
// first, each once; the list outlives the program.
TEST_F(Settings, RecentTextsNewestFirstEightAtMost) {
    EXPECT_FALSE(Recent()->isEnabled());
    // After nine opens the list is 9 to 2, as 1 fell off. Opening 5 again moves it to the front
    // without a second entry, and the save below then pushes out 2.
    for (int i = 1; i <= 9; ++i) Open(Write(QStringLiteral("%1.txt").arg(i)));
    Open(Path(QStringLiteral("5.txt")));
    // A single & in a menu text marks the shortcut letter, so the one in this name must show up
    // doubled in the menu.
    dialogs.fileNames.push_back(Path(QStringLiteral("zapis & kopia.txt")));
    MenuAction("saveTextAction")->trigger();
    const QStringList expected = {"&1 " + Path("zapis && kopia.txt"),
                                  "&2 " + Path("5.txt"),
                                  "&3 " + Path("9.txt"),
                                  "&4 " + Path("8.txt"),
                                  "&5 " + Path("7.txt"),
                                  "&6 " + Path("6.txt"),
                                  "&7 " + Path("4.txt"),
                                  "&8 " + Path("3.txt")};
    EXPECT_TRUE(Recent()->isEnabled());
    EXPECT_EQ(RecentItems(), expected);
    // What the next start reads.
    const ProgramSettings next;
    ASSERT_EQ(next.RecentTexts().size(), 8u);
    // The stored path is the plain file name in bytes, without the menu's number.
    EXPECT_EQ(next.RecentTexts()[1], QFile::encodeName(Path("5.txt")).toStdString());

    // Chosen from the list, a text opens as "Otwórz" opens it.
    Recent()->actions()[3]->trigger();
    // Index 3 was 8.txt. The empty second line comes from the line end that Write puts after the
    // name.
    EXPECT_EQ(Area().Store().AllLines(), (Lines{"8.txt", ""}));
    EXPECT_EQ(RecentItems()[0], "&1 " + Path("8.txt"));
}

// A file gone since is said, taken off the list, and the text stays.
TEST_F(Settings, RecentTextGoneIsSaidAndTakenOff) {
    const QString kept = Write(QStringLiteral("zostaje.txt"));
    const QString gone = Write(QStringLiteral("znika.txt"));
    Open(kept);
    Open(gone);
    // Opening the first text again puts the other at index 1 and leaves this one on screen.
    Open(kept);
    ASSERT_TRUE(QFile::remove(gone));
    Recent()->actions()[1]->trigger();
    EXPECT_EQ(dialogs.Texts(QStringLiteral("message")),
              QStringList{
                  QStringLiteral("Plik %1 nie istnieje. Usunięto go z listy ostatnio otwieranych.")
                      .arg(gone)});
    EXPECT_EQ(RecentItems(), QStringList{"&1 " + kept});
    EXPECT_EQ(Area().Store().AllLines(), (Lines{"zostaje.txt", ""}));
    EXPECT_EQ(ProgramSettings().RecentTexts().size(), 1u);
}

// A settings file the program cannot use is ignored: the window starts,
// the list is empty, and what is there is left as it was.
TEST_F(Settings, UnusableSettingsFileIsIgnored) {
    const QString path = ProgramSettings::FilePath();
    const QString folder = QFileInfo(path).absolutePath();
    const QString other = Write(QStringLiteral("inny.txt"));
    const struct {
        const char* what;
        std::function<void()> make;
        // True for the rows that put something other than a regular file at the path.
        bool keptAsItWas;
    } rows[] = {
        {"binary garbage",
         [&] {
             // The bytes start with a zero, so the length is given explicitly, less the literal's
             // closing zero.
             static const char garbage[] = "\0\xFF[[[\n=\x01\n[recentTexts]\npaths=";
             WriteBytes(path, std::string(garbage, sizeof garbage - 1));
         },
         false},
        {"values of the wrong type",
         [&] {
             WriteBytes(path, "[dialogs]\nlastFolder=@Variant(garbage)\n[recentTexts]\npaths=7\n");
         },
         false},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0); }, true},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(path)); }, true},
    };
    for (const auto& row : rows) {
        // The row before may have left a folder or a file, and each needs its own way of removal.
        QDir(path).removeRecursively();
        QFile::remove(path);
        ASSERT_TRUE(QDir().mkpath(folder));
        row.make();
        const ProgramSettings settings;
        EXPECT_TRUE(settings.RecentTexts().empty()) << row.what;
        EXPECT_TRUE(settings.LastFolder().isEmpty()) << row.what;
        ASSERT_NE(CreateMainWindow(), nullptr) << row.what;
        // Remembered in memory all the same.
        ProgramSettings memory;
        memory.AddRecentText(QFile::encodeName(other).toStdString());
        EXPECT_EQ(memory.RecentTexts().size(), 1u) << row.what;
        if (row.keptAsItWas) {
            struct stat status {};
            ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << row.what;
            EXPECT_FALSE(S_ISREG(status.st_mode)) << row.what;
        }
    }
    // The last row leaves a folder, which the QFile::remove in SetUp could not clear.
    QDir(path).removeRecursively();
    QFile::remove(path);
}

}  // namespace
