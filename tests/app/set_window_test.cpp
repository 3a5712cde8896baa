#include <sys/stat.h>

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>

#include "app_fixture.h"
#include "file_size_limit.h"

namespace {

// A set window over a temporary current directory, with or without the
// "Zestawy" folder.
class SetWindowTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(temp.isValid());
        oldCurrent = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(temp.path()));
        ASSERT_TRUE(QDir(temp.path()).mkdir(QStringLiteral("Zestawy")));
        MenuAction("newSetAction")->trigger();
        w = SetParts();
    }
    void TearDown() override {
        AppFixture::TearDown();
        QDir::setCurrent(oldCurrent);
    }

    static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    void Ustaw(const QString& number, const QString& title) {
        w.number->setText(number);
        w.title->setText(title);
        Click(w.setHeading);
    }
    void Add(const QString& text, const QString& pages) {
        w.textNumber->setText(text);
        w.pageCount->setText(pages);
        Click(w.add);
    }

    QByteArray Bytes(const QString& relative) const {
        QFile file(temp.filePath(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Every file and folder under the temporary directory, for "nothing
    // written anywhere".
    QStringList Tree() const {
        QStringList entries;
        QDirIterator it(temp.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) entries << it.next();
        entries.sort();
        return entries;
    }

    // Enabled: number and title, text and page count, "Dodaj", "Ustaw", "Zapisz".
    std::string States() const {
        std::string s;
        for (QWidget* c : std::initializer_list<QWidget*>{
                 w.number, w.title, w.textNumber, w.pageCount, w.add, w.setHeading, w.save}) {
            s += c->isEnabled() ? '1' : '0';
        }
        return s;
    }
    static constexpr const char* kEnteringHeading = "1100010";
    static constexpr const char* kSetOpen = "0011111";
    static constexpr const char* kSetSaved = "0011010";

    QTemporaryDir temp;
    QString oldCurrent;
    SetWindowParts w;
};

const QByteArray kTitleBlock7 = "<T>\r\r\nAla ma kota\r\r\n</T>\r\r\n<Z>\r\r\n";

TEST_F(SetWindowTest, ShownModelessWithItsFieldsInTabOrder) {
    EXPECT_TRUE(w.window->isVisible());
    EXPECT_FALSE(w.window->isModal());
    EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Nowy zestaw"));
    EXPECT_EQ(w.chosenTexts->text(), QStringLiteral("Wybrane teksty:"));
    EXPECT_EQ(States(), kEnteringHeading);

    const QList<QWidget*> expected = {w.number, w.textNumber, w.pageCount, w.add,
                                      w.save,   w.title,      w.setHeading};
    QList<QWidget*> chain;
    QWidget* c = w.number;
    for (int i = 0; i < 100 && chain.size() < expected.size(); ++i, c = c->nextInFocusChain()) {
        if (expected.contains(c)) chain << c;
    }
    EXPECT_EQ(chain, expected);
    EXPECT_EQ(w.title->accessibleName(), QStringLiteral("Tytuł:"));
    EXPECT_EQ(w.pageCount->accessibleName(), QStringLiteral("Liczba stron:"));
}

TEST_F(SetWindowTest, ExampleSetByteForByteAndTheWindowAfterwards) {
    Ustaw(QStringLiteral("7"), QStringLiteral("Ala ma kota"));
    EXPECT_EQ(States(), kSetOpen);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(Bytes("Zestawy/00007.txt"), kTitleBlock7);

    Add(QStringLiteral("12"), QStringLiteral("3"));
    // On disk at once, while the file is still open.
    EXPECT_EQ(Bytes("Zestawy/00007.txt"), kTitleBlock7 + "00012;003;\r\r\n");
    Add(QStringLiteral("345"), QStringLiteral("10"));
    EXPECT_EQ(w.textNumber->text(), QStringLiteral("345"));
    EXPECT_EQ(w.pageCount->text(), QStringLiteral("10"));
    const QString list =
        QStringLiteral("Wybrane teksty:\r\n\r\nTekst 12, stron: 3\r\nTekst 345, stron: 10");
    EXPECT_EQ(w.chosenTexts->text(), list);

    Click(w.save);
    const QByteArray expected =
        "<T>\r\r\n"
        "Ala ma kota\r\r\n"
        "</T>\r\r\n"
        "<Z>\r\r\n"
        "00012;003;\r\r\n"
        "00345;010;\r\r\n"
        "</Z>";
    EXPECT_EQ(expected.size(), 63);
    EXPECT_EQ(Bytes("Zestawy/00007.txt"), expected);
    EXPECT_EQ(dialogs.Texts("message"), QStringList{QStringLiteral("Zestaw został zapisany.")});
    EXPECT_FALSE(w.window->isVisible());

    // Shown again: the same list, the heading still fixed, nothing more to write.
    MenuAction("newSetAction")->trigger();
    EXPECT_TRUE(w.window->isVisible());
    EXPECT_EQ(w.chosenTexts->text(), list);
    EXPECT_EQ(States(), kSetSaved);
    Click(w.save);
    Click(w.add);
    EXPECT_EQ(Bytes("Zestawy/00007.txt"), expected);
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(SetWindowTest, TypedTitleIsWrappedAndWrittenInWindows1250) {
    w.number->setText(QStringLiteral("1"));
    // Ten four-letter words: lines of 20, 15 and 14 characters.
    Type(w.title, QStringLiteral("Ąłęż bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj"));
    Click(w.setHeading);
    EXPECT_EQ(Bytes("Zestawy/00001.txt"),
              "<T>\r\r\n\xA5\xB3\xEA\xBF bbbb cccc dddd \r\r\neeee ffff gggg \r\r\n"
              "hhhh iiii jjjj\r\r\n</T>\r\r\n<Z>\r\r\n");
}

TEST_F(SetWindowTest, EmptyFieldsAndANumberNeverChanged) {
    Click(w.setHeading);
    EXPECT_EQ(States(), kSetOpen);
    Add(QString(), QString());
    EXPECT_EQ(Bytes("Zestawy/.txt"), "<T>\r\r\n\r\r\n</T>\r\r\n<Z>\r\r\n00000;000;\r\r\n");
    EXPECT_EQ(w.chosenTexts->text(), QStringLiteral("Wybrane teksty:\r\n\r\nTekst , stron: "));
}

TEST_F(SetWindowTest, ExistingFileAnsweredNoThenYes) {
    QFile old(temp.filePath(QStringLiteral("Zestawy/00007.txt")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    dialogs.answers = {QStringLiteral("no")};
    Ustaw(QStringLiteral("7"), QStringLiteral("Ala ma kota"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("question"));
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("Nadpisać?"));
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Taki plik już istnieje. Nadpisać go?"));
    EXPECT_TRUE(dialogs.shown[0].yesIsDefault);
    EXPECT_EQ(Bytes("Zestawy/00007.txt"), "old");
    EXPECT_EQ(w.chosenTexts->text(), QStringLiteral("Wybrane teksty:"));
    EXPECT_EQ(States(), kEnteringHeading);

    dialogs.answers = {QStringLiteral("yes")};
    Click(w.setHeading);
    EXPECT_EQ(Bytes("Zestawy/00007.txt"), kTitleBlock7);
    EXPECT_EQ(w.chosenTexts->text(), QStringLiteral("Wybrane teksty:\r\n"));
    EXPECT_EQ(States(), kSetOpen);
}

TEST_F(SetWindowTest, UstawAgainStartsTheSameFileAnew) {
    Ustaw(QStringLiteral("7"), QStringLiteral("Ala ma kota"));
    Add(QStringLiteral("12"), QStringLiteral("3"));

    // In "Set open": the open file is closed and emptied, the list kept.
    dialogs.answers = {QStringLiteral("yes")};
    Click(w.setHeading);
    EXPECT_EQ(Bytes("Zestawy/00007.txt"), kTitleBlock7);
    Add(QStringLiteral("345"), QStringLiteral("10"));
    EXPECT_EQ(Bytes("Zestawy/00007.txt"), kTitleBlock7 + "00345;010;\r\r\n");
    EXPECT_EQ(
        w.chosenTexts->text(),
        QStringLiteral("Wybrane teksty:\r\n\r\nTekst 12, stron: 3\r\n\r\nTekst 345, stron: 10"));

    // In "Set saved": No changes nothing, Yes opens the set again.
    Click(w.save);
    dialogs.answers = {QStringLiteral("no"), QStringLiteral("yes")};
    Click(w.setHeading);
    EXPECT_EQ(States(), kSetSaved);
    EXPECT_EQ(Bytes("Zestawy/00007.txt"), kTitleBlock7 + "00345;010;\r\r\n</Z>");
    Click(w.setHeading);
    EXPECT_EQ(States(), kSetOpen);
    EXPECT_EQ(Bytes("Zestawy/00007.txt"), kTitleBlock7);
    EXPECT_EQ(dialogs.Texts("question").size(), 3);
}

TEST_F(SetWindowTest, RefusedWithNothingWrittenAnywhere) {
    struct {
        const char* number;
        bool folder;
        const char* inMessage;
    } const cases[] = {
        {"../x", true, "„/”"},
        {"..\\x", true, "„/”"},
        {"7", false, "Zestawy/00007.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        dialogs.shown.clear();
        QDir(temp.path()).rmdir(QStringLiteral("Zestawy"));
        if (c.folder) QDir(temp.path()).mkdir(QStringLiteral("Zestawy"));
        const QStringList before = Tree();

        w.number->setText(QString::fromUtf8(c.number));
        Click(w.setHeading);

        ASSERT_EQ(dialogs.Texts("error").size(), 1);
        EXPECT_TRUE(dialogs.Texts("error")[0].contains(QString::fromUtf8(c.inMessage)))
            << dialogs.Texts("error")[0].toStdString();
        EXPECT_TRUE(dialogs.Texts("question").isEmpty());
        EXPECT_EQ(Tree(), before);
        EXPECT_EQ(w.chosenTexts->text(), QStringLiteral("Wybrane teksty:"));
        EXPECT_EQ(States(), kEnteringHeading);
    }
    // A FIFO where the set file would go is refused at once, not waited on
    // until some reader comes, and stays a FIFO.
    QDir(temp.path()).mkdir(QStringLiteral("Zestawy"));
    const QByteArray fifo = QFile::encodeName(temp.filePath(QStringLiteral("Zestawy/00008.txt")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0644), 0);
    dialogs.shown.clear();
    dialogs.answers.push_back(QStringLiteral("yes"));
    w.number->setText(QStringLiteral("8"));
    Click(w.setHeading);
    ASSERT_EQ(dialogs.Texts("error").size(), 1);
    EXPECT_TRUE(dialogs.Texts("error")[0].contains(QStringLiteral("Zestawy/00008.txt")));
    struct stat status {};
    ASSERT_EQ(::lstat(fifo.constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_EQ(States(), kEnteringHeading);

    // Letters and dots still pass as typed.
    w.number->setText(QStringLiteral("a.b"));
    Click(w.setHeading);
    EXPECT_EQ(Bytes("Zestawy/00a.b.txt"), "<T>\r\r\n\r\r\n</T>\r\r\n<Z>\r\r\n");
}

TEST_F(SetWindowTest, EntryThatDoesNotFitLeavesNoTrace) {
    Ustaw(QStringLiteral("7"), QStringLiteral("Ala ma kota"));
    {
        FileSizeLimit full(kTitleBlock7.size() + 4);
        Add(QStringLiteral("12"), QStringLiteral("3"));
    }
    ASSERT_EQ(dialogs.Texts("error").size(), 1);
    EXPECT_TRUE(dialogs.Texts("error")[0].contains(QStringLiteral("Zestawy/00007.txt")));
    EXPECT_EQ(Bytes("Zestawy/00007.txt"), kTitleBlock7);
    EXPECT_EQ(w.chosenTexts->text(), QStringLiteral("Wybrane teksty:\r\n"));
    EXPECT_EQ(States(), kSetOpen);

    Click(w.add);
    EXPECT_EQ(Bytes("Zestawy/00007.txt"), kTitleBlock7 + "00012;003;\r\r\n");
}

TEST_F(SetWindowTest, ClosingKeepsTheSetOpenAndTheProgramEndKeepsItsLines) {
    Ustaw(QStringLiteral("7"), QStringLiteral("Ala ma kota"));
    Add(QStringLiteral("12"), QStringLiteral("3"));
    w.window->close();
    EXPECT_FALSE(w.window->isVisible());
    MenuAction("newSetAction")->trigger();
    EXPECT_EQ(States(), kSetOpen);
    Add(QStringLiteral("345"), QStringLiteral("10"));

    // The program's end destroys the window with the set still open.
    delete w.window;
    w = {};
    EXPECT_EQ(Bytes("Zestawy/00007.txt"), kTitleBlock7 + "00012;003;\r\r\n00345;010;\r\r\n");
}

// Shown from hidden the window starts at its first enabled field in tab
// order, whatever had the focus before; shown while open nothing moves.
// Enter in a field presses no button.
// Text from a spreadsheet or another program often ends with a line break.
// A one-line field keeps what stands before the first break of what came
// in, wherever it lands in the field, so no break reaches the set file.
TEST_F(SetWindowTest, PastedOrDroppedLineBreaksNeverReachTheSetFile) {
    const struct {
        const char* name;
        QString before;
        int cursor;
        QString incoming;
        QString after;
    } rows[] = {
        {"trailing LF", QString(), 0, QStringLiteral("13\n"), QStringLiteral("13")},
        {"CR LF and more", QString(), 0, QStringLiteral("12\r\n</Z>"), QStringLiteral("12")},
        {"into the middle", QStringLiteral("ab"), 1, QStringLiteral("b\nx"), QStringLiteral("abb")},
        {"lone CR", QStringLiteral("7"), 1, QStringLiteral("\r9"), QStringLiteral("7")},
        {"line separator", QString(), 0, QStringLiteral("1\u20282"), QStringLiteral("1")},
        {"no break", QStringLiteral("1"), 1, QStringLiteral("23"), QStringLiteral("123")},
    };
    QLineEdit* const fields[] = {w.number, w.title};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (QLineEdit* field : fields) {
            // Through the clipboard and the paste key.
            field->setText(row.before);
            field->setCursorPosition(row.cursor);
            QApplication::clipboard()->setText(row.incoming);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(field->text(), row.after) << "pasted";
            // Dropped at the cursor.
            field->setText(row.before);
            field->setCursorPosition(row.cursor);
            QMimeData mime;
            mime.setText(row.incoming);
            QPoint at(0, field->height() / 2);
            while (field->cursorPositionAt(at) < row.cursor) at.rx() += 1;
            QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(field, &enter);
            QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(field, &drop);
            EXPECT_EQ(field->text(), row.after) << "dropped";
        }
    }
    // Set outright, as the spreadsheet's whole cell would be.
    Ustaw(QStringLiteral("7\n"), QStringLiteral("Ala ma kota\n</T>"));
    w.textNumber->setText(QStringLiteral("12\n"));
    w.pageCount->setText(QStringLiteral("3\r\n</Z>"));
    Click(w.add);
    Click(w.save);
    EXPECT_EQ(Bytes(QStringLiteral("Zestawy/00007.txt")), kTitleBlock7 + "00012;003;\r\r\n</Z>");
}

TEST_F(SetWindowTest, FocusAsTheWindowIsShown) {
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), w.number);
    const QStringList before = Tree();
    Type(w.number, QStringLiteral("7\r"));
    EXPECT_EQ(States(), kEnteringHeading);
    EXPECT_EQ(Tree(), before);

    QTest::mouseClick(w.title, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), w.title);
    MenuAction("newSetAction")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w.title) << "shown while open";

    w.window->close();
    MenuAction("newSetAction")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w.number);
    EXPECT_EQ(w.number->selectedText(), QStringLiteral("7"));

    // Once the heading is fixed its fields are off; the text number comes first.
    Ustaw(QStringLiteral("7"), QStringLiteral("Ala ma kota"));
    QTest::mouseClick(w.pageCount, Qt::LeftButton);
    w.window->close();
    MenuAction("newSetAction")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w.textNumber);
}

}  // namespace
