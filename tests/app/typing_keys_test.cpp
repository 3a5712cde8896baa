// The editing area as the operator types into it: keys with modifiers, text
// pasted or committed by an input method, opened files and undo steps, all
// through the window's own widget.
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextDocument>

#include "app_fixture.h"
#include "page_lines.h"

namespace {

using page_lines::Caret;
using page_lines::Lines;

class TypingKeys : public AppFixture {
protected:
    static void OpenText(const Lines& lines, Caret caret) {
        Form1->CurrentFileName = QStringLiteral("00001.txt");
        Form1->Area().SetAllLines(lines);
        Form1->Area().SetSelStart(page_lines::OffsetOf(Form1->Area(), caret));
    }
    static void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Form1->Memo1, static_cast<Qt::Key>(key), modifiers);
    }
    static void ExpectTextAndCaret(const Lines& lines, Caret caret) {
        EXPECT_EQ(Form1->Area().Mirror().AllLines(), lines);
        ExpectMirrorInStep();
        EXPECT_EQ(page_lines::CaretOf(Form1->Area()), caret);
    }
    // Opens a real file through "Otwórz" (the dialog answered by the double).
    void OpenFile(const std::string& bytes) {
        const QString path = dir.filePath(QStringLiteral("tekst.txt"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        file.close();
        dialogs.fileNames.push_back(path);
        Form1->Otwrz1->trigger();
        ASSERT_EQ(Form1->CurrentFileName, path);
    }

    QTemporaryDir dir;
};

// Ctrl+End lands behind the file's last character, not on a line the file
// does not have, and typing continues that line.
TEST_F(TypingKeys, OpenedFileEndsWhereTheFileEnds) {
    const std::string block =
        "<------------------>\r\n<- Strona nr: 000 ->\r\n<------------------>\r\n";
    const struct {
        const char* name;
        std::string file;
        Lines opened;
        Caret end;
        Lines typed;
    } rows[] = {
        {"no final line end",
         block + "   Tekst nr 00007\r\nab",
         {"   Tekst nr 00007", "ab"},
         {1, 2},
         {"   Tekst nr 00007", "abx"}},
        {"final line end",
         block + "   Tekst nr 00007\r\nab\r\n",
         {"   Tekst nr 00007", "ab", ""},
         {2, 0},
         {"   Tekst nr 00007", "ab", "x"}},
        {"LF, no final line end", "t\nab", {"t", "ab"}, {1, 2}, {"t", "abx"}},
        {"one line, no line end", "ab", {"ab"}, {0, 2}, {"abx"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        OpenFile(row.file);
        ExpectTextAndCaret(row.opened, {0, 0});
        Key(Qt::Key_End, Qt::ControlModifier);
        ExpectTextAndCaret(row.opened, row.end);
        EXPECT_EQ(Form1->StatusPanel->text(), QStringLiteral("Strona 0/0, kolumna: %1 (%2)")
                                                  .arg(row.end.column)
                                                  .arg(Form1->CurrentFileName));
        Type(Form1->Memo1, QStringLiteral("x"));
        ExpectTextAndCaret(row.typed, {row.end.line, row.end.column + 1});
    }
}

}  // namespace
