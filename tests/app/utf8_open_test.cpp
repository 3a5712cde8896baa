/*
 * Opens files of different encodings through the menu and checks whether the question about UTF-8
 * came, which bytes reached the area and what was told about replaced characters. The rows share
 * one path, each writing its own bytes there before the open.
 */
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "file_bytes.h"

namespace {

using Lines = std::vector<std::string>;

const QString kQuestion =
    QStringLiteral("Plik jest zapisany w kodowaniu UTF-8. Przekształcić go do Windows-1250?");

// A file in UTF-8 is asked about wherever it is opened from; Tak converts
// it and tells how many characters became '?', Nie opens the bytes.
TEST_F(AppFixture, FileInUtf8IsAskedAboutAndConverted) {
    QTemporaryDir dir;
    const std::string header =
        "<------------------>\r\n<- Strona nr: 000 ->\r\n<------------------>\r\n";
    // Expected lines are Windows-1250 bytes without the page header. Replacements are counted by
    // character, not by byte: two Cyrillic letters of two bytes each and a face of four give three
    // "?" and the number 3. "\xB3\xB9" cannot be UTF-8, since it starts with a continuation byte,
    // and ASCII is the same in both encodings.
    const struct {
        const char* what;
        std::string bytes;
        const char* answer;  // none: no question
        Lines lines;
        QStringList messages;
    } rows[] = {
        {"Tak, every letter in the code page",
         header + "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\r\n",
         "yes",
         {"Za\xBF\xF3\xB3\xE6", ""},
         {}},
        {"Tak, two Cyrillic letters and a face",
         header + "\xC5\x81\xD0\xB4\xD0\xB0 \xF0\x9F\x98\x80\r\n",
         "yes",
         {"\xA3?? ?", ""},
         {QStringLiteral(
             "Zamieniono na \"?\" znaki, których nie ma w kodowaniu Windows-1250: 3.")}},
        {"Nie: the bytes as they are", header + "\xC5\x82\r\n", "no", {"\xC5\x82", ""}, {}},
        {"ASCII only: nothing to ask", header + "Ala\r\n", nullptr, {"Ala", ""}, {}},
        {"Windows-1250 already: nothing to ask",
         header + "\xB3\xB9\r\n",
         nullptr,
         {"\xB3\xB9", ""},
         {}},
    };
    for (const auto& row : rows) {
        dialogs.shown.clear();
        const QString path = dir.filePath(QStringLiteral("tekst.txt"));
        WriteBytes(path, row.bytes);
        // Queued only where a question is expected; one that came unasked for would still show in
        // the list below.
        if (row.answer) dialogs.answers.push_back(QString::fromLatin1(row.answer));
        dialogs.fileNames.push_back(path);
        MenuAction("openTextAction")->trigger();
        EXPECT_EQ(dialogs.Texts(QStringLiteral("question")),
                  row.answer ? QStringList{kQuestion} : QStringList{})
            << row.what;
        EXPECT_EQ(Area().Store().AllLines(), row.lines) << row.what;
        EXPECT_EQ(dialogs.Texts(QStringLiteral("message")), row.messages) << row.what;
        // The text goes by the opened file's path whether it was converted or not.
        EXPECT_EQ(Document().CurrentFileName(), path) << row.what;
        ExpectViewInStep();
    }
}

}  // namespace
