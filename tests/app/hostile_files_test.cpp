// Files no page text file would be, each opened, shown, typed into, saved
// and opened again. None may crash or hang the program, the editing area
// must hold every byte of the file's lines, and what is saved must open
// again byte for byte as it was. The expected lines and file bytes are
// built here from the rules, not by the program's own loader or writer.
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "saving_messages.h"
#include "text/memory_editing_area.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kSep(20, '-');

std::string Block(int page) {
    std::string number = std::to_string(page);
    while (number.size() < 3) number = "0" + number;
    const std::string edge = "<------------------>\r\n";
    return edge + "<- Strona nr: " + number.substr(0, 3) + " ->\r\n" + edge;
}

// The page text file of the counted lines.
std::string PageFile(const Lines& counted) {
    std::string file = Block(0);
    for (std::size_t i = 0; i < counted.size(); ++i) {
        file += i % 9 == 8 ? Block(static_cast<int>(i / 9) + 1) : counted[i] + "\r\n";
    }
    return file;
}

// All lines of the editing area once "Otwórz" has read the bytes: CR LF,
// CR and LF each end a line, the text ends where the file ends (a line break
// behind the last line only when the file has one), the header lines are
// removed or become separators one by one, and an empty line 0 left then is
// deleted once.
Lines OpenedLines(const std::string& bytes) {
    Lines lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            lines.push_back(line);
            line.clear();
        } else {
            line += bytes[i];
        }
    }
    const bool finalLineEnd = !bytes.empty() && (bytes.back() == '\r' || bytes.back() == '\n');
    if (!finalLineEnd && !bytes.empty()) lines.push_back(line);

    // Each header line is deleted; one whose third character is a space
    // becomes a separator unless it stands at line 0 when it is reached.
    Lines result;
    bool lastDeleted = false;
    for (const std::string& s : lines) {
        lastDeleted = s.size() >= 3 && s[0] == '<' && s[1] == '-';
        if (lastDeleted) {
            if (s[2] == ' ' && !result.empty()) result.push_back(kSep);
        } else {
            result.push_back(s);
        }
    }
    // Behind a final line end, and in place of a deleted last line that had
    // none (the line break in front of it stays), an empty last line.
    if (finalLineEnd || lastDeleted || result.empty()) result.emplace_back();
    if (result.size() > 1 && result[0].empty()) result.erase(result.begin());
    return result;
}

Lines Counted(const palvero::MemoryEditingArea& area) {
    Lines lines = area.AllLines();
    lines.resize(static_cast<std::size_t>(area.Count()));
    return lines;
}

// Every character but spaces (a wrap drops one) and hyphens (separators
// come and go), in order.
std::string Kept(const Lines& lines) {
    std::string kept;
    for (const std::string& line : lines) {
        for (char c : line) {
            if (c != ' ' && c != '-') kept += c;
        }
    }
    return kept;
}

std::string Repeat(const std::string& piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

struct Hostile {
    const char* name;
    std::string bytes;
};

void PrintTo(const Hostile& hostile, std::ostream* out) {
    *out << hostile.name;
}

std::vector<Hostile> AllHostileFiles() {
    std::string allBytes;
    for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
    std::string manyPages = Block(0);
    for (int page = 1; page <= 1012; ++page) manyPages += Repeat("x y\r\n", 8) + Block(page);
    manyPages += "ostatnia\r\n";
    const std::string twelve =
        Block(0) + "   Tekst nr 00012\r\n" + Repeat("tekst\r\n", 7) + Block(1) + "L9\r\n";
    return {
        {"AllByteValues", allBytes + allBytes},
        {"NulBytes", std::string("a\0b\0\0\r\n\0\r\n\0", 11)},
        {"UndefinedInWindows1250", "\x81\x83\x88\x90\x98\r\nx\x81y\x98"},
        {"NoBreakSpace",
         "\xA0\xA0 a\xA0"
         "b \xA0\r\n\xA0"},
        {"MixedLineEnds", "a\rb\nc\r\nd\n\re\r\r\n\n\rf"},
        {"CrCrLf", "a\r\r\nb\r\r\n\r\r\n"},
        {"NoFinalLineEnd", "   Tekst nr 00012\r\nostatni wiersz"},
        {"OneMiBNoLineBreak", std::string(1u << 20, 'a')},
        {"TenMiBNoLineBreak", Repeat("\xB3\xB9\xBF", (10u << 20) / 3)},
        {"QuarterMiBOfFF", std::string(256u << 10, '\xFF')},
        {"HeaderCutOffInItsSecondLine", twelve + "<------------------>\r\n<- Stro"},
        {"HeaderCutOffAfterItsFirstLine", twelve + "<------------------>"},
        {"HeaderCutOffToTwoCharacters", twelve + "<-"},
        {"PageNumbersPast999", manyPages},
    };
}

class HostileFiles : public AppFixture, public ::testing::WithParamInterface<Hostile> {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    QString Write(const QString& name, const std::string& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
                  static_cast<qint64>(bytes.size()));
        return path;
    }

    static std::string Read(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return "<missing>";
        return file.readAll().toStdString();
    }

    void Open(const QString& path) {
        // The text shown before is left without saving.
        if (Document().TextIsUnsaved()) dialogs.unsavedWorkAnswers.push_back(QStringLiteral("no"));
        dialogs.fileNames.push_back(path);
        MenuAction("openTextAction")->trigger();
        EXPECT_EQ(Document().CurrentFileName(), path);
    }

    // Large values are compared without printing them.
    template <typename T>
    static void ExpectSame(const T& expected, const T& actual, const std::string& what) {
        if (expected.size() < 4096) {
            EXPECT_EQ(expected, actual) << what;
        } else {
            EXPECT_TRUE(expected == actual) << what;
        }
    }

    // The lines as the area holds them (the view shows that very store).
    static void ExpectArea(const Lines& lines, const char* when) {
        ExpectSame(lines, Area().Store().AllLines(), std::string("lines ") + when);
        ExpectViewInStep();
    }

    QTemporaryDir dir;
};

TEST_P(HostileFiles, OpenShowTypeSaveReopen) {
    const Hostile& hostile = GetParam();
    const QString path = Write(QStringLiteral("wrogi.txt"), hostile.bytes);

    Open(path);
    const Lines opened = OpenedLines(hostile.bytes);
    ExpectArea(opened, "after opening");
    QApplication::processEvents();
    Window()->grab();

    // One key at the end of the text, through the key handler: the layout
    // pass and the repair may wrap and close pages, but drop no character
    // other than a space at a wrap.
    QTest::keyClick(TextEdit(), Qt::Key_End, Qt::ControlModifier);
    Type(TextEdit(), QStringLiteral("x"));
    ExpectViewInStep();
    palvero::MemoryEditingArea typed = Area().Store();
    ExpectSame(Kept(opened) + "x", Kept(Counted(typed)), "characters kept by typing");
    QApplication::processEvents();
    Window()->grab();

    // Saved, and opened again: every line at a text position comes back
    // byte for byte, every separator position as the separator line (and
    // a line typed to begin with "<-" goes, as any header line does).
    const QString saved = dir.filePath(QStringLiteral("zapisany.txt"));
    dialogs.fileNames.push_back(saved);
    dialogs.answers.push_back(QStringLiteral("yes"));  // text at a separator position
    MenuAction("saveTextAction")->trigger();
    EXPECT_EQ(dialogs.Texts(QStringLiteral("message")).value(0).toStdString(), kSaved);
    const std::string file = Read(saved);
    ExpectSame(PageFile(Counted(typed)), file, "the saved file");

    Open(saved);
    const Lines expected = OpenedLines(file);
    ExpectArea(expected, "after reopening");
    EXPECT_TRUE(dialogs.Texts(QStringLiteral("error")).isEmpty())
        << dialogs.Texts(QStringLiteral("error")).join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFiles, ::testing::ValuesIn(AllHostileFiles()),
                         [](const ::testing::TestParamInfo<Hostile>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
