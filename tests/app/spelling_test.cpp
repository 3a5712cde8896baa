#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <functional>

#include "app_fixture.h"
#include "encoding/windows1250.h"
#include "file_bytes.h"
#include "search/spelling_words.h"
#include "spell_checker.h"
#include "spelling_marks.h"
#include "text_conversion.h"
#include "view_spelling_marks.h"

// Readable failures.
static void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '{' << list.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace {

// A dictionary of a dozen words made for these tests (ISO 8859-2, as the
// system's Polish one): "Ala ma kota", "Zażółć gęślą jaźń", "błędny", ...
const QString kSmallDictionary = QStringLiteral(PALVERO_TEST_DATA_DIR "/spelling");
const QString kSystemDictionary = QStringLiteral("/usr/share/hunspell");

class Spelling : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(home.isValid());
        listPath = home.filePath(QStringLiteral("palvero/slownik.txt"));
        UseDictionary(kSmallDictionary);
        // A text is open, started through its window: "   Tekst nr 00001".
        NewTextWindow()->showAndRaise();
        Type(NewTextNumber(), QStringLiteral("1"));
        QTest::mouseClick(NewTextOk(), Qt::LeftButton);
        TextEdit()->setFocus();
    }

    void UseDictionary(const QString& folder) {
        Marks().SetChecker(SpellChecker::Open(folder, listPath));
        Settle();
    }

    static ViewSpellingMarks& Marks() { return *ViewSpellingMarks::Of(TextEdit()); }

    // Lets the idle check run to its end.
    static void Settle() {
        QApplication::processEvents();
        while (ViewSpellingMarks::Of(TextEdit())->Pending()) QApplication::processEvents();
    }

    // The words underlined, as the screen shows them.
    static QStringList Marked() {
        Settle();
        QStringList words;
        for (const PageView::Underline& mark : TextEdit()->Underlines()) {
            words << FromWindows1250(Area().Strings(mark.line).substr(
                static_cast<std::size_t>(mark.start), static_cast<std::size_t>(mark.length)));
        }
        return words;
    }

    static QString Text() { return EditorText(); }

    static void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(TextEdit(), static_cast<Qt::Key>(key), modifiers);
    }

    // The viewport point in the middle of the first `word` of the text.
    static QPoint PointOf(const QString& word) {
        const int at = Text().indexOf(word);
        EXPECT_GE(at, 0) << word.toStdString();
        return TextEdit()->PlaceRect(EditorPlace(at + static_cast<int>(word.size() / 2))).center();
    }

    // Opens the context menu with `open`, hands the open menu's item texts
    // to `use` and closes it with the keys `use` sends (Esc if none).
    static QStringList WithMenu(const std::function<void()>& open,
                                const std::function<void(QMenu&)>& use = {}) {
        QStringList items;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            seen = true;
            for (QAction* action : menu->actions()) {
                items << (action->isSeparator() ? QStringLiteral("|") : action->text());
            }
            if (use) {
                use(*menu);
            }
            if (menu->isVisible()) QTest::keyClick(menu, Qt::Key_Escape);
        });
        open();
        // The view's menu pops up and returns at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen; }, 2000)) << "no menu opened";
        return items;
    }

    // Through the window, as the platform delivers a click: only that path
    // turns a right button press into a context menu request.
    static void RightClick(const QString& word) {
        const QPoint inWindow = TextEdit()->viewport()->mapTo(Window(), PointOf(word));
        QTest::mouseClick(Window()->windowHandle(), Qt::RightButton, Qt::NoModifier, inWindow);
    }

    // Chooses the item with this text by the keyboard.
    static std::function<void(QMenu&)> Choose(const QString& text) {
        return [text](QMenu& menu) {
            for (QAction* action : menu.actions()) {
                if (action->text() == text) menu.setActiveAction(action);
            }
            ASSERT_EQ(menu.activeAction()->text(), text);
            QTest::keyClick(&menu, Qt::Key_Return);
        };
    }

    QTemporaryDir home;
    QString listPath;
};

TEST_F(Spelling, CorrectPolishIsLeftAloneAndAMisspellingIsUnderlined) {
    Type(TextEdit(), QStringLiteral("\rZażółć gęślą jaźń\rAla ma kota błendny.\rA4 ma 3D\r"));
    const std::size_t undoSteps = TextEdit()->UndoSteps();
    const QString text = Text();
    EXPECT_EQ(Marked(), QStringList{QStringLiteral("błendny")});
    // The marks are drawn over the text: no edit, no undo step.
    EXPECT_EQ(TextEdit()->UndoSteps(), undoSteps);
    EXPECT_EQ(Text(), text);
    ExpectViewInStep();
}

TEST_F(Spelling, TheWordBeingTypedWaitsUntilTheCaretLeavesIt) {
    struct Step {
        std::function<void()> action;
        QStringList marked;
    };
    const QStringList none;
    const QStringList blendny{QStringLiteral("błendny")};
    const Step steps[] = {
        {[] { Type(TextEdit(), QStringLiteral("\rbłe")); }, none},
        {[] { Type(TextEdit(), QStringLiteral("ndny")); }, none},
        {[] { Type(TextEdit(), QStringLiteral(",")); }, blendny},
        {[] { Key(Qt::Key_Backspace); }, blendny},
        {[] { Type(TextEdit(), QStringLiteral("x")); }, none},  // typing again: "błendnyx"
        {[] { Key(Qt::Key_Left); }, QStringList{QStringLiteral("błendnyx")}},
        {[] {
             Key(Qt::Key_End);
             Key(Qt::Key_Backspace);
         },
         blendny},
        {[] { Type(TextEdit(), QStringLiteral("\rkota")); }, blendny},
        {[] { Key(Qt::Key_Up); }, blendny},
        {[] {
             Key(Qt::Key_Down);
             Key(Qt::Key_End);
             Type(TextEdit(), QStringLiteral("x"));
         },
         blendny},
        {[] {
             QTest::mouseClick(TextEdit()->viewport(), Qt::LeftButton, Qt::NoModifier,
                               PointOf(QStringLiteral("błendny")));
         },
         QStringList{QStringLiteral("błendny"), QStringLiteral("kotax")}},
    };
    int n = 0;
    for (const Step& step : steps) {
        step.action();
        EXPECT_EQ(Marked(), step.marked) << "step " << n;
        ++n;
    }
}

TEST_F(Spelling, ASuggestionFromTheMouseMenuCorrectsTheWordAsOneUndoStep) {
    Type(TextEdit(), QStringLiteral("\rAla błendny kota "));
    ASSERT_EQ(Marked(), QStringList{QStringLiteral("błendny")});
    const QString before = Text();

    const QStringList items =
        WithMenu([] { RightClick(QStringLiteral("błendny")); }, Choose(QStringLiteral("błędny")));
    ASSERT_GE(items.size(), 4);
    EXPECT_EQ(items[0], QStringLiteral("błędny"));
    const int add = static_cast<int>(items.indexOf(QStringLiteral("Dodaj do słownika")));
    ASSERT_GE(add, 1);
    EXPECT_LE(add, 5);
    EXPECT_EQ(items[add + 1], QStringLiteral("|"));
    // Then Qt's own items, in Polish.
    EXPECT_TRUE(items.contains(QStringLiteral("&Cofnij\tCtrl+Z")))
        << items.join(u',').toStdString();

    EXPECT_EQ(Area().Store().AllLines().back(),
              "Ala b\xB3\xEA"
              "dny kota ");
    ExpectViewInStep();
    EXPECT_EQ(Marked(), QStringList());

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(), before);
    ExpectViewInStep();
    EXPECT_EQ(Marked(), QStringList{QStringLiteral("błendny")});
}

TEST_F(Spelling, MenuKeyAndShiftF10OpenTheMenuAtTheCaretsWord) {
    Type(TextEdit(), QStringLiteral("\rAla błendny"));
    Key(Qt::Key_Left);
    Key(Qt::Key_Left);
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        const QStringList items = WithMenu([&] { Key(key, modifiers); });
        ASSERT_FALSE(items.isEmpty());
        EXPECT_EQ(items[0], QStringLiteral("błędny"));
    }
    // On a correct word the menu is Qt's own alone.
    Key(Qt::Key_Home);
    const QStringList items = WithMenu([] { Key(Qt::Key_Menu); });
    EXPECT_FALSE(items.contains(QStringLiteral("Dodaj do słownika")));
    EXPECT_FALSE(items.contains(QStringLiteral("błędny")));
}

TEST_F(Spelling, AWordAddedIsKeptInTheUsersListForTheNextRun) {
    Type(TextEdit(), QStringLiteral("\rPalvero żółwik "));
    ASSERT_EQ(Marked(), (QStringList{QStringLiteral("Palvero"), QStringLiteral("żółwik")}));
    for (const QString& word : {QStringLiteral("Palvero"), QStringLiteral("żółwik")}) {
        WithMenu([&] { RightClick(word); }, Choose(QStringLiteral("Dodaj do słownika")));
    }
    EXPECT_EQ(Marked(), QStringList());
    QFile list(listPath);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(list.readAll(), QByteArray("Palvero\n\xC5\xBC\xC3\xB3\xC5\x82wik\n"));
    EXPECT_TRUE(dialogs.shown.empty());

    // The next run reads the list back.
    UseDictionary(kSmallDictionary);
    EXPECT_EQ(Marked(), QStringList());
}

TEST_F(Spelling, AListThatCannotBeWrittenOrReadIsToldOncePerRun) {
    // A file where the list's folder should be.
    QFile blocker(home.filePath(QStringLiteral("palvero")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    UseDictionary(kSmallDictionary);
    Type(TextEdit(), QStringLiteral("\rPalvero żółwik "));
    for (const QString& word : {QStringLiteral("Palvero"), QStringLiteral("żółwik")}) {
        WithMenu([&] { RightClick(word); }, Choose(QStringLiteral("Dodaj do słownika")));
    }
    EXPECT_EQ(dialogs.Texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Nie można zapisać słownika użytkownika: ") + listPath});
    // The words are accepted for this run all the same, and typing goes on.
    EXPECT_EQ(Marked(), QStringList());
    Type(TextEdit(), QStringLiteral("ma"));
    EXPECT_TRUE(Text().endsWith(QStringLiteral("żółwik ma")));

    // A folder where the list should be cannot be read.
    dialogs.shown.clear();
    ASSERT_TRUE(blocker.remove());
    ASSERT_TRUE(QDir().mkpath(listPath));
    UseDictionary(kSmallDictionary);
    Marks().Checker()->LoadUserList();
    EXPECT_EQ(dialogs.Texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Nie można odczytać słownika użytkownika: ") + listPath});
}

// A list edited by hand often lacks its last line end: the added word still
// gets a line of its own. A FIFO where the list should be is never waited
// on: it is left unread and told once, and the words are accepted all the same.
TEST_F(Spelling, AnAddedWordStartsALineAndAFifoIsNoList) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(listPath).absolutePath()));
    WriteBytes(listPath, "Ala");
    Type(TextEdit(), QStringLiteral("\rPalvero "));
    WithMenu([&] { RightClick(QStringLiteral("Palvero")); },
             Choose(QStringLiteral("Dodaj do słownika")));
    EXPECT_EQ(ReadBytes(listPath), "Ala\nPalvero\n");

    ASSERT_TRUE(QFile::remove(listPath));
    ASSERT_EQ(::mkfifo(QFile::encodeName(listPath).constData(), 0600), 0);
    UseDictionary(kSmallDictionary);
    Type(TextEdit(), QStringLiteral("żółwik "));
    WithMenu([&] { RightClick(QStringLiteral("żółwik")); },
             Choose(QStringLiteral("Dodaj do słownika")));
    EXPECT_EQ(dialogs.Texts(QStringLiteral("message")),
              (QStringList{QStringLiteral("Nie można odczytać słownika użytkownika: ") + listPath,
                           QStringLiteral("Nie można zapisać słownika użytkownika: ") + listPath}));
    EXPECT_FALSE(Marked().contains(QStringLiteral("żółwik")));
}

TEST_F(Spelling, WithoutADictionaryNothingIsMarkedOrSaid) {
    QTemporaryDir empty;
    UseDictionary(empty.path());
    EXPECT_EQ(Marks().Checker(), nullptr);
    Type(TextEdit(), QStringLiteral("\rbłendny xqz "));
    EXPECT_EQ(Marked(), QStringList());
    const QStringList items = WithMenu([] { RightClick(QStringLiteral("xqz")); });
    EXPECT_FALSE(items.contains(QStringLiteral("Dodaj do słownika")));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Spelling, OnlyTheScreenAndAMarginAreChecked) {
    std::vector<std::string> lines{"   Tekst nr 00001"};
    for (int i = 0; i < 5000; ++i) lines.push_back("xqz " + std::to_string(i));
    Area().SetAllLines(lines);
    const qsizetype atTop = Marked().size();
    EXPECT_GT(atTop, 10);
    EXPECT_LT(atTop, 500);
    QScrollBar* bar = TextEdit()->verticalScrollBar();
    bar->setValue(bar->maximum());
    Settle();
    const auto atEnd = TextEdit()->Underlines();
    ASSERT_FALSE(atEnd.empty());
    EXPECT_LT(atEnd.size(), 500u);
    EXPECT_EQ(atEnd.back().line, 5000);
}

// A new text (as opening puts it in) drops the old text's marks before it
// arrives when it is long, and is marked afresh, also where it is the same
// text again.
TEST_F(Spelling, ANewTextIsMarkedAfresh) {
    std::vector<std::string> second{"Ala ma kota", "ma qzx"};
    second.resize(1500, "ma");
    for (const auto& lines : {std::vector<std::string>{"Ala ma kota", "ma qzx"}, second}) {
        Area().SetAllLines({"   Tekst nr 00001", "xqz ma",
                            "b\xB3"
                            "endny"});
        EXPECT_EQ(Marked(), (QStringList{QStringLiteral("xqz"), QStringLiteral("błendny")}));
        Area().SetAllLines(lines);
        EXPECT_EQ(Marked(), QStringList{QStringLiteral("qzx")}) << lines.size();
        Area().SetAllLines(lines);
        EXPECT_EQ(Marked(), QStringList{QStringLiteral("qzx")}) << lines.size();
        // The same for a long edit that leaves the text in front alone.
        Area().ReplaceLines(1, 1, second);
        EXPECT_EQ(Marked(), QStringList{QStringLiteral("qzx")}) << lines.size();
    }
}

// Marks are kept by the text of a line, so lines that an edit moves keep
// theirs without a second check; a word added to the dictionary loses its
// mark in every line, those of the same text included.
TEST_F(Spelling, MovedLinesKeepTheirMarksAndAnAddedWordLosesThemAll) {
    Area().SetAllLines({"   Tekst nr 00001", "xqz ma", "Ala ma kota", "xqz ma", "ma qzx"});
    EXPECT_EQ(Marked(),
              (QStringList{QStringLiteral("xqz"), QStringLiteral("xqz"), QStringLiteral("qzx")}));
    // Lines in at the top, as a wrap or a new page puts them: all below move.
    Area().ReplaceLines(1, 0, {"qzx ma", "ma kota"});
    EXPECT_EQ(Marked(), (QStringList{QStringLiteral("qzx"), QStringLiteral("xqz"),
                                     QStringLiteral("xqz"), QStringLiteral("qzx")}));
    Area().ReplaceLines(1, 2, {});
    EXPECT_EQ(Marked(),
              (QStringList{QStringLiteral("xqz"), QStringLiteral("xqz"), QStringLiteral("qzx")}));
    WithMenu([&] { RightClick(QStringLiteral("xqz")); },
             Choose(QStringLiteral("Dodaj do słownika")));
    EXPECT_EQ(Marked(), QStringList{QStringLiteral("qzx")});
}

TEST_F(Spelling, AWordLongerThanTheDictionaryCanHoldIsNotMarked) {
    const std::string longest(SpellChecker::LongestWord(), 'z');
    Area().SetAllLines({"   Tekst nr 00001", longest, longest + "z",
                        "b\xB3"
                        "endny"});
    EXPECT_EQ(Marked(), (QStringList{QString::fromStdString(longest), QStringLiteral("błendny")}));
}

// A file of one huge line: only the part on screen and a margin is read and
// checked, and a word cut where that part ends is no misspelling.
TEST_F(Spelling, InAHugeLineThePartOnScreenIsChecked) {
    std::string line;
    for (int i = 0; i < 50000; ++i) line += "ma ";
    const std::size_t middle = line.size() / 2;
    line.insert(middle,
                "b\xB3"
                "endny ");
    line += "xqz";
    Area().SetAllLines({line});
    auto showColumn = [](std::size_t column) {
        TextEdit()->SetCaret({0, static_cast<int>(column)});
    };

    showColumn(middle);
    EXPECT_EQ(Marked(), QStringList{QStringLiteral("błendny")});
    const QStringList items = WithMenu([] { RightClick(QStringLiteral("błendny")); });
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items[0], QStringLiteral("błędny"));

    showColumn(line.size());
    EXPECT_EQ(Marked(), QStringList{QStringLiteral("xqz")});
}

// The program's own path to the dictionary (the tests' small one here):
// taken on the first idle moment the editor holds text, not before.
TEST(SpellingDictionary, IsTakenOnceTheEditorHoldsText) {
    QPlainTextEdit editor;
    auto* marks = new SpellingMarks(&editor);
    auto settle = [&] {
        QApplication::processEvents();
        while (marks->Pending()) QApplication::processEvents();
    };
    settle();
    EXPECT_EQ(marks->Checker(), nullptr);
    editor.setPlainText(QStringLiteral("Ala ma błendny"));
    settle();
    ASSERT_NE(marks->Checker(), nullptr);
    const auto shown = editor.extraSelections();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].cursor.selectedText(), QStringLiteral("błendny"));
}

TEST(SpellingLetters, TheCodePagesLettersAreUnicodeLetters) {
    for (int b = 0; b < 256; ++b) {
        const QChar c(palvero::Windows1250ToUnicode(static_cast<unsigned char>(b)));
        // The caron alone is a modifier letter to Unicode, an accent to a reader.
        const bool letter = c.isLetter() && c.category() != QChar::Letter_Modifier;
        EXPECT_EQ(palvero::IsWindows1250Letter(static_cast<unsigned char>(b)), letter)
            << "byte " << b;
    }
}

// The dictionary Debian's hunspell-pl installs, when it is there.
TEST(SpellingSystemDictionary, KnowsPolishAndSuggestsTheRightWordFirst) {
    QTemporaryDir home;
    auto checker = SpellChecker::Open(kSystemDictionary, home.filePath(QStringLiteral("l.txt")));
    if (!checker) GTEST_SKIP() << "hunspell-pl is not installed";
    for (const QString& word :
         {QStringLiteral("Zażółć"), QStringLiteral("gęślą"), QStringLiteral("jaźń"),
          QStringLiteral("Ala"), QStringLiteral("ma"), QStringLiteral("kota")}) {
        EXPECT_TRUE(checker->IsCorrect(ToWindows1250(word))) << word.toStdString();
    }
    EXPECT_FALSE(checker->IsCorrect(ToWindows1250(QStringLiteral("błendny"))));
    const auto suggestions = checker->Suggestions(ToWindows1250(QStringLiteral("błendny")));
    ASSERT_FALSE(suggestions.empty());
    EXPECT_EQ(FromWindows1250(suggestions.front()), QStringLiteral("błędny"));
    EXPECT_LE(suggestions.size(), 5u);
}

}  // namespace
