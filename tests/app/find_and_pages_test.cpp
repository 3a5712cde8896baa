// Finding text from the find bar, "Przejdź do strony", Ctrl+Page Down and
// Up, and what the window says while long work runs; driven by keys.
#include <QCursor>
#include <QDir>
#include <QStatusBar>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

#include "app_fixture.h"

namespace {

QString StatusText() {
    return Part<QLabel>("statusText")->text();
}
QString Caption() {
    return Part<QLabel>("pageCaption")->text();
}

void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
}

class FindAndPages : public AppFixture {
protected:
    void Open(std::vector<std::string> lines) {
        Area().SetAllLines(std::move(lines));
        Document().SetCurrentFileName(QStringLiteral("00007.txt"));
        QApplication::processEvents();
    }

    // `count` lines, a separator at every separator position.
    void OpenPages(int count) {
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i) {
            lines.push_back(i % 9 == 8 ? std::string(20, '-') : "wiersz " + std::to_string(i));
        }
        Open(std::move(lines));
    }
};

// The text: "ala ma" / "kota. Ala ma" / "kota" / "ŁÓDŹ i łódź" / "", so
// "ma kota" stands twice, each time broken over a line end.
TEST_F(FindAndPages, FindBarWalksTheMatchesAndSaysWhereItWrapped) {
    Open({"ala ma", "kota. Ala ma", "kota", "\xA3\xD3\x44\x8F i \xB3\xF3\x64\x9F", ""});
    Area().SetSelStart(0);
    Key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(FindBarPart()->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), FindField());

    enum Action { TypeText, SelectAllAndType, F3, ShiftF3, Enter, ShiftEnter };
    const struct {
        Action action;
        const char* text;
        int start;  // the selection, as caret offsets
        int end;
        const char* outcome;
    } steps[] = {
        {TypeText, "ma kota", 4, 12, ""},
        {F3, "", 18, 26, ""},
        {F3, "", 4, 12, "Od początku tekstu"},
        {ShiftF3, "", 18, 26, "Od końca tekstu"},
        {ShiftEnter, "", 4, 12, ""},
        {Enter, "", 18, 26, ""},
        // Not found: the caret stays where it was.
        {TypeText, "x", 18, 26, "Nie znaleziono"},
        // An emptied field seeks nothing and says nothing.
        {SelectAllAndType, "\b", 18, 26, ""},
        // Letter case is ignored, Polish letters included; typing searches
        // on from the match.
        {SelectAllAndType, "łódź", 28, 32, ""},
        {Enter, "", 35, 39, ""},
    };
    for (const auto& step : steps) {
        const std::string name = std::to_string(step.action) + " " + step.text;
        switch (step.action) {
            case SelectAllAndType:
                QTest::keyClick(FindField(), Qt::Key_A, Qt::ControlModifier);
                [[fallthrough]];
            case TypeText:
                Type(FindField(), QString::fromUtf8(step.text));
                break;
            case F3:
                Key(Qt::Key_F3);
                break;
            case ShiftF3:
                Key(Qt::Key_F3, Qt::ShiftModifier);
                break;
            case Enter:
                QTest::keyClick(FindField(), Qt::Key_Return);
                break;
            case ShiftEnter:
                QTest::keyClick(FindField(), Qt::Key_Return, Qt::ShiftModifier);
                break;
        }
        EXPECT_EQ(Area().SelStart(), step.start) << name;
        EXPECT_EQ(Area().SelEnd(), step.end) << name;
        EXPECT_EQ(FindOutcome()->text(), QString::fromUtf8(step.outcome)) << name;
        EXPECT_EQ(QApplication::focusWidget(), FindField()) << name;
    }
    // The status line and the caption follow the match, as after a click.
    EXPECT_EQ(StatusText(), QStringLiteral("Strona 0/0, kolumna: 7 (00007.txt)"));
    EXPECT_EQ(Caption(), QStringLiteral("Strona tytułowa (nie będzie wyswietlana)"));

    // Esc: back to the text, the match still selected.
    QTest::keyClick(FindField(), Qt::Key_Escape);
    EXPECT_FALSE(FindBarPart()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), TextEdit());
    EXPECT_EQ(EditorSelectedText(), QStringLiteral("łódź"));
    // Finding changed nothing and left nothing to undo.
    EXPECT_EQ(Area().Store().Text(),
              "ala ma\r\nkota. Ala ma\r\nkota\r\n\xA3\xD3\x44\x8F i "
              "\xB3\xF3\x64\x9F\r\n");
    EXPECT_FALSE(EditorCanUndo());
    ExpectViewInStep();

    // F3 with the bar closed searches on and shows the bar again.
    Key(Qt::Key_F3);
    EXPECT_TRUE(FindBarPart()->isVisible());
    EXPECT_EQ(Area().SelStart(), 28);
    EXPECT_EQ(FindOutcome()->text(), QStringLiteral("Od początku tekstu"));
    EXPECT_EQ(QApplication::focusWidget(), TextEdit());
}

TEST_F(FindAndPages, CtrlFTakesTheSelectedWordsAndKeepsTheBarClearOfTheText) {
    Open({"ala ma", "kota", ""});
    Area().Select(4, 12);
    Key(Qt::Key_F, Qt::ControlModifier);
    // A line break among the selected words is sought as the space it was.
    EXPECT_EQ(FindField()->text(), QStringLiteral("ma kota"));
    EXPECT_EQ(FindField()->selectedText(), QStringLiteral("ma kota"));
    EXPECT_EQ(QApplication::focusWidget(), FindField());
    // The bar lies below the editing area, inside the page area.
    EXPECT_LE(TextEdit()->geometry().bottom(), FindBarPart()->geometry().top());
    EXPECT_LE(FindBarPart()->geometry().bottom(), Part<QFrame>("pageArea")->geometry().bottom());
    const int shortened = TextEdit()->height();
    QTest::keyClick(FindField(), Qt::Key_Escape);
    EXPECT_GE(TextEdit()->height(), shortened);
    EXPECT_EQ(Area().SelStart(), 4);
    EXPECT_EQ(Area().SelEnd(), 12);
}

TEST_F(FindAndPages, GoToPageTakesANumberInRangeOnly) {
    OpenPages(200);  // pages 0 to 22
    const struct {
        const char* typed;
        int page;  // -1: refused
    } cases[] = {{"3", 3},   {" 10 ", 10}, {"0", 0},     {"22", 22},
                 {"23", -1}, {"-1", -1},   {"trzy", -1}, {"", -1}};
    for (const auto& row : cases) {
        Area().SetSelStart(Area().LineIndex(40) + 2);
        TextEdit()->setFocus();
        dialogs.shown.clear();
        Key(Qt::Key_G, Qt::ControlModifier);
        ASSERT_TRUE(GoToPageWindow()->isVisible()) << row.typed;
        EXPECT_EQ(PageLabel()->text(), QStringLiteral("Numer strony (0–22):"));
        // The caret's page is offered, ready to be typed over.
        EXPECT_EQ(PageField()->selectedText(), QStringLiteral("4"));
        QTest::keyClick(PageField(), Qt::Key_Backspace);
        QTest::keyClicks(PageField(), QString::fromLatin1(row.typed));
        QTest::keyClick(PageField(), Qt::Key_Return);
        if (row.page < 0) {
            EXPECT_EQ(dialogs.Texts("message"),
                      QStringList{QStringLiteral("Numer strony musi być liczbą od 0 do 22.")})
                << row.typed;
            EXPECT_TRUE(GoToPageWindow()->isVisible()) << row.typed;
            EXPECT_EQ(Area().SelStart(), Area().LineIndex(40) + 2) << row.typed;
            QTest::keyClick(PageField(), Qt::Key_Escape);
            EXPECT_FALSE(GoToPageWindow()->isVisible()) << row.typed;
            continue;
        }
        EXPECT_TRUE(dialogs.shown.empty()) << row.typed;
        EXPECT_FALSE(GoToPageWindow()->isVisible()) << row.typed;
        EXPECT_EQ(Area().SelStart(), Area().LineIndex(9 * row.page)) << row.typed;
        EXPECT_EQ(StatusText(),
                  QStringLiteral("Strona %1/22, kolumna: 0 (00007.txt)").arg(row.page))
            << row.typed;
        EXPECT_EQ(QApplication::focusWidget(), TextEdit()) << row.typed;
        // The page's first line at the top, where the text reaches that far.
        if (row.page < 20) {
            EXPECT_EQ(EditorTopLine(), 9 * row.page) << row.typed;
        }
    }
    EXPECT_FALSE(EditorCanUndo());
}

TEST_F(FindAndPages, GoToPageOfAnEmptyTextOffersTheTitlePageOnly) {
    Open({""});
    Key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(PageLabel()->text(), QStringLiteral("Numer strony (0–0):"));
    QTest::keyClick(PageField(), Qt::Key_Return);
    EXPECT_FALSE(GoToPageWindow()->isVisible());
    EXPECT_EQ(StatusText(), QStringLiteral("Strona 0/1, kolumna: 0 (00007.txt)"));
}

TEST_F(FindAndPages, CtrlPageDownAndUpGoFromPageToPage) {
    OpenPages(200);
    Area().SetSelStart(Area().LineIndex(3) + 4);
    const struct {
        Qt::Key key;
        int line;  // where the caret ends
        const char* caption;
    } steps[] = {
        {Qt::Key_PageDown, 9, "Strona 1"},
        {Qt::Key_PageDown, 18, "Strona 2"},
        {Qt::Key_PageUp, 9, "Strona 1"},
        {Qt::Key_PageUp, 0, "Strona tytułowa (nie będzie wyswietlana)"},
        {Qt::Key_PageUp, 0, "Strona tytułowa (nie będzie wyswietlana)"},
    };
    for (const auto& step : steps) {
        Key(step.key, Qt::ControlModifier);
        EXPECT_EQ(Area().SelStart(), Area().LineIndex(step.line)) << step.caption;
        EXPECT_EQ(Caption(), QString::fromUtf8(step.caption));
        EXPECT_TRUE(StatusText().startsWith(QStringLiteral("Strona %1/22,").arg(step.line / 9)))
            << StatusText().toStdString();
    }
    // The last page goes no further.
    Area().SetSelStart(Area().LineIndex(199));
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(Area().SelStart(), Area().LineIndex(198));
    EXPECT_EQ(Area().Count(), 200);
    EXPECT_FALSE(EditorCanUndo());
}

// Records what the status line showed each time it was painted, and the
// cursor then.
class PaintedTexts : public QObject {
public:
    explicit PaintedTexts(QLabel* label) : label_(label) { label_->installEventFilter(this); }
    ~PaintedTexts() override { label_->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const QCursor* cursor = QApplication::overrideCursor();
            painted.push_back({label_->text(), cursor ? cursor->shape() : Qt::ArrowCursor});
        }
        return false;
    }
    std::vector<std::pair<QString, Qt::CursorShape>> painted;

private:
    QLabel* label_;
};

TEST_F(FindAndPages, LongWorkShowsTheWaitCursorAndSaysSoFirst) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("00007.txt"));
    const struct {
        const char* action;
        std::function<void()> run;
    } cases[] = {
        {"save",
         [&] {
             dialogs.fileNames.push_back(file);
             MenuAction("saveTextAction")->trigger();
         }},
        {"open",
         [&] {
             dialogs.unsavedWorkAnswers.push_back(QStringLiteral("no"));
             dialogs.fileNames.push_back(file);
             MenuAction("openTextAction")->trigger();
         }},
        {"repair", [] { MenuAction("repairLayoutAction")->trigger(); }},
        {"clear", [] { MenuAction("clearTextAction")->trigger(); }},
    };
    OpenPages(30);
    for (const auto& row : cases) {
        Area().SetSelStart(Area().LineIndex(12));
        QTest::keyClick(TextEdit(), Qt::Key_Shift);
        const QString before = StatusText();
        ASSERT_TRUE(before.startsWith(QStringLiteral("Strona 1/"))) << row.action;
        PaintedTexts texts(Part<QLabel>("statusText"));
        dialogs.shown.clear();
        row.run();
        const std::pair<QString, Qt::CursorShape> waiting{QStringLiteral("Proszę czekać…"),
                                                          Qt::WaitCursor};
        EXPECT_NE(std::find(texts.painted.begin(), texts.painted.end(), waiting),
                  texts.painted.end())
            << row.action;
        // An open names the new text at once; the rest leave the line as it was.
        EXPECT_EQ(StatusText(),
                  row.action == std::string("open") ? Document().StatusLine() : before)
            << row.action;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << row.action;
        for (const FakeDialogs::Shown& shown : dialogs.shown) {
            EXPECT_NE(shown.kind, QStringLiteral("error")) << shown.text.toStdString();
        }
    }
    EXPECT_EQ(Area().Count(), 1);
}

}  // namespace
