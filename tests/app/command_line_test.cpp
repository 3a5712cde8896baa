#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "file_bytes.h"

namespace {

using Lines = std::vector<std::string>;

// The built program answers --help and --version on standard output, and an
// unknown option on standard error, with no display to open a window on.
TEST(CommandLine, AnswersWithoutADisplay) {
    const struct {
        const char* option;
        int exitCode;
        QString out;
        QString error;
    } rows[] = {
        {"--version", 0, QStringLiteral("Palvero 1.0\n"), QString()},
        {"-v", 0, QStringLiteral("Palvero 1.0\n"), QString()},
        {"--help", 0,
         QStringLiteral("Użycie: palvero [opcje] [plik]\n"
                        "Edytor tekstów stronicowanych.\n"
                        "\n"
                        "Opcje:\n"
                        "  -h, --help     Wypisuje tę pomoc.\n"
                        "  -v, --version  Wypisuje wersję programu.\n"
                        "\n"
                        "Argumenty:\n"
                        "  plik           Tekst do otwarcia.\n"),
         QString()},
        {"--wersja", 1, QString(),
         QStringLiteral("palvero: nieznana opcja „--wersja”.\n"
                        "Opcje programu pokazuje „palvero --help”.\n")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.option);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            env.remove(QString::fromLatin1(display));
        }
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(PALVERO_PROGRAM), {QString::fromLatin1(row.option)});
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), row.exitCode);
        EXPECT_EQ(QString::fromUtf8(program.readAllStandardOutput()), row.out);
        EXPECT_EQ(QString::fromUtf8(program.readAllStandardError()), row.error);
    }
}

class CommandLineFile : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("teksty")));
        QDir::setCurrent(dir.path());
    }
    void TearDown() override {
        QDir::setCurrent(previous);
        AppFixture::TearDown();
    }
    QString previous;
    QTemporaryDir dir;
};

// A relative name is taken from the current directory; a symbolic link is
// kept as named; of several names the first counts.
TEST_F(CommandLineFile, NamesTheAbsolutePath) {
    WriteBytes(dir.filePath(QStringLiteral("teksty/00012.txt")), "x");
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("teksty/00012.txt")),
                            dir.filePath(QStringLiteral("link.txt"))));
    const QString base = QDir::currentPath() + u'/';
    const struct {
        QStringList arguments;
        QString file;
    } rows[] = {
        {{"palvero"}, QString()},
        {{"palvero", "teksty/00012.txt"}, base + "teksty/00012.txt"},
        {{"palvero", "link.txt", "teksty/00012.txt"}, base + "link.txt"},
        // "." and ".." through real folders go; the link at the end stays.
        {{"palvero", "./teksty/../link.txt"}, base + "link.txt"},
        {{"palvero", base + "brak.txt"}, base + "brak.txt"},
    };
    for (const auto& row : rows) {
        std::vector<std::string> arguments;
        for (const QString& argument : row.arguments) {
            arguments.push_back(QFile::encodeName(argument).toStdString());
        }
        EXPECT_EQ(FileFromCommandLine(arguments), QFile::encodeName(row.file).toStdString())
            << row.arguments.join(u' ').toStdString();
    }
}

// Through a linked folder ".." leaves the link's target, as the kernel walks
// a path: the name given must reach the file `cat` would read by it. Links
// no ".." follows keep their names.
TEST_F(CommandLineFile, DotDotAfterALinkedFolderGoesWhereTheKernelGoes) {
    const QString base = QDir::currentPath() + u'/';
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("srv/teksty")));
    WriteBytes(base + "x.txt", "tutaj");
    WriteBytes(base + "srv/x.txt", "na serwerze");
    WriteBytes(base + "srv/teksty/a.txt", "a");
    ASSERT_TRUE(QFile::link(QStringLiteral("srv/teksty"), base + "link"));
    ASSERT_TRUE(QFile::link(QStringLiteral("link"), base + "chain"));
    ASSERT_TRUE(QFile::link(base + "srv/teksty", base + "absolute"));
    const struct {
        const char* given;
        QString file;
    } rows[] = {
        {"link/../x.txt", base + "srv/x.txt"},  {"./link/./../x.txt", base + "srv/x.txt"},
        {"chain/../x.txt", base + "srv/x.txt"}, {"absolute/../x.txt", base + "srv/x.txt"},
        {"link//../../x.txt", base + "x.txt"},  {"srv/teksty/../../x.txt", base + "x.txt"},
        {"link/a.txt", base + "link/a.txt"},    {"srv/../link/a.txt", base + "link/a.txt"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.given);
        const std::string file = FileFromCommandLine({"palvero", row.given});
        EXPECT_EQ(file, QFile::encodeName(row.file).toStdString());
        // The kernel's own answer for the name as given.
        struct stat given {
        }, named{};
        ASSERT_EQ(::stat(row.given, &given), 0);
        ASSERT_EQ(::stat(file.c_str(), &named), 0);
        EXPECT_EQ(given.st_ino, named.st_ino);
        EXPECT_EQ(given.st_dev, named.st_dev);
    }
}

// Opened by that name, the text is the server's, and "Zapisz" with the name
// offered writes it back there, leaving the file of the same name here alone.
TEST_F(CommandLineFile, TextOpenedThroughALinkedFolderIsSavedWhereItCameFrom) {
    const QString base = QDir::currentPath() + u'/';
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("srv/teksty")));
    const std::string block =
        "<------------------>\r\n<- Strona nr: 000 ->\r\n<------------------>\r\n";
    WriteBytes(base + "x.txt", block + "tutaj\r\n");
    WriteBytes(base + "srv/x.txt", block + "serwer\r\n");
    ASSERT_TRUE(QFile::link(QStringLiteral("srv/teksty"), base + "link"));

    Window()->openFileAtStart(FileFromCommandLine({"palvero", "link/../x.txt"}));
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(Area().Store().AllLines(), (Lines{"serwer", ""}));
    Area().Add("dopisane");
    dialogs.fileNames.push_back(Document().CurrentFileName());
    MenuAction("saveTextAction")->trigger();
    EXPECT_EQ(dialogs.Texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Plik został zapisany we wskazanej lokalizacji.")});
    EXPECT_EQ(ReadBytes(QStringLiteral("link/../x.txt")), block + "serwer\r\ndopisane\r\n");
    EXPECT_EQ(ReadBytes(base + "x.txt"), block + "tutaj\r\n");
}

// A name that is not valid UTF-8 (a file from an old Latin-2 archive) keeps
// its bytes all the way to the file: opened, shown, and saved into the same
// file when the save dialog's offer is taken.
TEST_F(CommandLineFile, NameThatIsNotUtf8OpensAndSaves) {
    const std::string name =
        "teksty/\xb3\xf3"
        "d\xbf.txt";  // "łódż" in Latin-2
    const std::string block =
        "<------------------>\r\n<- Strona nr: 000 ->\r\n<------------------>\r\n";
    const std::string path = QFile::encodeName(dir.path()).toStdString() + '/' + name;
    std::ofstream(path, std::ios::binary) << block << "a\r\n";
    const std::string file = FileFromCommandLine({"palvero", name});
    EXPECT_EQ(file, path);
    Window()->openFileAtStart(file);
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(Area().Store().AllLines(), (Lines{"a", ""}));
    Area().Add("b");
    // The dialog gives back, as text, the name it offered.
    dialogs.fileNames.push_back(Document().CurrentFileName());
    MenuAction("saveTextAction")->trigger();
    EXPECT_EQ(dialogs.Texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Plik został zapisany we wskazanej lokalizacji.")});
    std::ifstream saved(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), block + "a\r\nb\r\n");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
        ++files;
    }
    EXPECT_EQ(files, 1u) << "no second file beside it";
}

// Opened as "Otwórz" opens it: header import, caret, name; a file that
// cannot be read gives the open error and the empty window goes on.
TEST_F(CommandLineFile, OpensAsOtworz) {
    const std::string block =
        "<------------------>\r\n<- Strona nr: 000 ->\r\n<------------------>\r\n";
    WriteBytes(dir.filePath(QStringLiteral("teksty/00012.txt")),
               block + "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\n" + block + "i\r\n");
    const std::string path = FileFromCommandLine({"palvero", "teksty/00012.txt"});
    Window()->openFileAtStart(path);
    QApplication::processEvents();
    EXPECT_EQ(Area().Store().AllLines(),
              (Lines{"a", "b", "c", "d", "e", "f", "g", "h", std::string(20, '-'), "i", ""}));
    EXPECT_EQ(Area().SelStart(), Area().LineIndex(9));
    EXPECT_EQ(Document().CurrentFileName(), QFile::decodeName(QByteArray::fromStdString(path)));
    EXPECT_FALSE(Document().TextIsUnsaved());
    EXPECT_TRUE(dialogs.shown.empty());
    ExpectViewInStep();
}

TEST_F(CommandLineFile, MissingFileGivesTheOpenError) {
    const std::string path = FileFromCommandLine({"palvero", "brak.txt"});
    Window()->openFileAtStart(path);
    QApplication::processEvents();
    EXPECT_EQ(dialogs.Texts(QStringLiteral("error")),
              QStringList{QStringLiteral("Cannot open file ") + dir.path() + "/brak.txt"});
    EXPECT_TRUE(Document().CurrentFileName().isEmpty());
    EXPECT_EQ(Area().Store().Text(), "");
    EXPECT_TRUE(Window()->isVisible());
}

}  // namespace
