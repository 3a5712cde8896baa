// The spelling marks of our own view beside the window's widget and its
// marks: the same words underlined over the same text, the same menu, and
// a suggestion taken as one step.
#include "view_spelling_marks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "page_view.h"
#include "spell_checker.h"
#include "spelling_marks.h"
#include "text/memory_editing_area.h"
#include "text_conversion.h"
#include "window_fonts.h"

namespace {
namespace view_spelling_marks {

using Lines = std::vector<std::string>;
using Marks = std::vector<std::tuple<int, int, int>>;  // line, start, length

const QString kSmallDictionary = QStringLiteral(PALVERO_TEST_DATA_DIR "/spelling");

// Both editors get one font and one size, so that the same stretch of text is on screen in each;
// marks are made only around the screen, and unlike stretches would give unlike lists.
class ViewSpellingMarksTest : public ::testing::Test {
protected:
    ViewSpellingMarksTest() {
        for (QWidget* editor : {static_cast<QWidget*>(&widget_), static_cast<QWidget*>(&view_)}) {
            editor->setFont(EditingAreaFont());
            editor->resize(561, 409);
            editor->show();
        }
        view_.SetArea(&area_);
        widgetMarks_ = new SpellingMarks(&widget_);
        viewMarks_ = new ViewSpellingMarks(&view_);
        widgetMarks_->SetChecker(SpellChecker::Open(kSmallDictionary, ListPath()));
        viewMarks_->SetChecker(SpellChecker::Open(kSmallDictionary, ListPath()));
    }
    // Members are destroyed in reverse order of declaration, so area_ goes before view_; the view
    // has to let go of it first.
    ~ViewSpellingMarksTest() override { view_.SetArea(nullptr); }

    QString ListPath() const { return home_.filePath(QStringLiteral("slownik.txt")); }

    // The view gets its text through the area, the widget as one joined string. Nothing is waited
    // for here; WidgetMarks and ViewMarks settle before they read.
    void SetText(const Lines& lines) {
        QStringList joined;
        for (const std::string& line : lines) joined << FromWindows1250(line);
        widget_.setPlainText(joined.join(u'\n'));
        area_.SetAllLines(lines);
    }

    // One round of events runs before Pending is first asked, then rounds go on until neither side
    // has a check left.
    void Settle() {
        QApplication::processEvents();
        while (widgetMarks_->Pending() || viewMarks_->Pending()) QApplication::processEvents();
    }

    // Cursor positions count through the whole document, one for a line break, so the block's
    // start is taken off. In "Ala xqz", "dom qqq" the second mark is at 12 to 15 and its block
    // starts at 8, which gives {1, 4, 3}.
    Marks WidgetMarks() {
        Settle();
        Marks marks;
        for (const QTextEdit::ExtraSelection& mark : widget_.extraSelections()) {
            const QTextBlock block = widget_.document()->findBlock(mark.cursor.selectionStart());
            marks.emplace_back(block.blockNumber(), mark.cursor.selectionStart() - block.position(),
                               mark.cursor.selectionEnd() - mark.cursor.selectionStart());
        }
        return marks;
    }

    Marks ViewMarks() {
        Settle();
        Marks marks;
        for (const PageView::Underline& u : view_.Underlines()) {
            marks.emplace_back(u.line, u.start, u.length);
        }
        return marks;
    }

    // Opens the view's context menu at `place` and gives its item texts,
    // then runs `use` on it (Esc closes it otherwise).
    QStringList ViewMenu(palvero::TextPlace place, const std::function<void(QMenu&)>& use = {},
                         Qt::Key key = Qt::Key_F10,
                         Qt::KeyboardModifiers modifiers = Qt::ShiftModifier) {
        view_.SetCaret(place);
        QStringList items;
        // Set before the key is sent, so that it runs even if the menu holds up keyClick in an
        // event loop of its own. With no menu open the list stays empty.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* action : menu->actions()) {
                items << (action->isSeparator() ? QStringLiteral("|") : action->text());
            }
            if (use) use(*menu);
            if (menu->isVisible()) QTest::keyClick(menu, Qt::Key_Escape);
        });
        QTest::keyClick(&view_, key, modifiers);
        // The timer's lambda holds this function's locals by reference; the wait lets it run
        // before they are gone.
        QTest::qWait(50);
        return items;
    }

    // Declared first and so destroyed last: the word list's directory outlasts the editors.
    QTemporaryDir home_;
    QPlainTextEdit widget_;
    PageView view_;
    palvero::MemoryEditingArea area_;
    SpellingMarks* widgetMarks_;
    ViewSpellingMarks* viewMarks_;
};

TEST_F(ViewSpellingMarksTest, TheSameWordsAreMarked) {
    // The lines are Windows-1250 bytes. A literal is split after \xB3 where a letter such as "e"
    // follows, since it would be read as one more hex digit of the escape.
    const std::vector<Lines> texts = {
        {"Ala ma kota b\xB3"
         "endny."},
        {"   Tekst nr 00001", "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1", "xqz dom  qqq",
         "--------------------", "bia\xB3o-czerwony bia\xB3o-zielony", "", "A4 ma 3D"},
        // A separator line holds no words; a line of one long word.
        {"------------------- xqz", std::string(300, 'k'), "kota-xqz"},
    };
    for (const Lines& text : texts) {
        SetText(text);
        const Marks widget = WidgetMarks();
        // Without this, two sides that both marked nothing would pass as equal.
        EXPECT_FALSE(widget.empty());
        EXPECT_EQ(ViewMarks(), widget) << text[0];
    }
}

TEST_F(ViewSpellingMarksTest, OnlyAroundTheScreenInAVeryLongLine) {
    // 10,000 characters of words, a misspelling at the start and one far
    // behind the screen and its margin.
    std::string line = "xqz ";
    while (line.size() < 10000) line += "kota ";
    // The loop stops at 4 + 2000 * 5 = 10004 characters, so this word starts at column 10004 and
    // is expected in neither list.
    line += "qqq";
    SetText({line});
    const Marks widget = WidgetMarks();
    EXPECT_EQ(widget, (Marks{{0, 0, 3}}));
    EXPECT_EQ(ViewMarks(), widget);
}

TEST_F(ViewSpellingMarksTest, MarksMoveWithTheirLinesAndAnEditedLineIsCheckedAgain) {
    SetText({"Ala xqz", "dom qqq"});
    ASSERT_EQ(ViewMarks(), (Marks{{0, 4, 3}, {1, 4, 3}}));
    area_.Insert(0, "kota");
    // At once, before the check runs again.
    EXPECT_EQ(view_.Underlines(), (std::vector<PageView::Underline>{{1, 4, 3}, {2, 4, 3}}));
    area_.ReplaceLines(2, 1, {"dom ma"});
    EXPECT_EQ(ViewMarks(), (Marks{{1, 4, 3}}));
}

TEST_F(ViewSpellingMarksTest, AWordBeingTypedIsMarkedOnceItIsDone) {
    SetText({"Ala "});
    view_.SetCaret({0, 4});
    view_.setFocus();
    for (const char* key : {"x", "q", "z"}) QTest::keyClicks(&view_, QString::fromUtf8(key));
    // The caret still stands at the end of "xqz", so the word counts as unfinished even after the
    // check has settled; the space typed next ends it.
    EXPECT_EQ(ViewMarks(), Marks{});
    QTest::keyClick(&view_, Qt::Key_Space);
    EXPECT_EQ(ViewMarks(), (Marks{{0, 4, 3}}));
}

TEST_F(ViewSpellingMarksTest, TheMenuOffersSuggestionsFirstAndTakesOneAsOneStep) {
    SetText(
        {"Ala ma b\xB3"
         "endny kota"});
    view_.setFocus();
    ASSERT_EQ(ViewMarks(), (Marks{{0, 7, 7}}));
    // Column 9 lies inside the marked word, which covers columns 7 to 13. The first item is the
    // suggestion, and Return takes it.
    const QStringList items = ViewMenu({0, 9}, [](QMenu& menu) {
        menu.setActiveAction(menu.actions().value(0));
        QTest::keyClick(&menu, Qt::Key_Return);
    });
    ASSERT_GE(items.size(), 4);
    EXPECT_EQ(items[0], QStringLiteral("błędny"));
    EXPECT_TRUE(items.contains(QStringLiteral("Dodaj do słownika")));
    EXPECT_EQ(items.indexOf(QStringLiteral("|")),
              items.indexOf(QStringLiteral("Dodaj do słownika")) + 1);
    EXPECT_EQ(area_.Strings(0),
              "Ala ma b\xB3\xEA"
              "dny kota");
    EXPECT_EQ(ViewMarks(), Marks{});
    // A single undo has to bring back the whole word, and with it the misspelling that the next
    // menu is opened on.
    QTest::keyClick(&view_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(area_.Strings(0),
              "Ala ma b\xB3"
              "endny kota");

    // "Dodaj do słownika": the word is known from then on.
    ViewMenu({0, 9}, [](QMenu& menu) {
        // Found by its text, since its place depends on how many suggestions come before it.
        for (QAction* action : menu.actions()) {
            if (action->text() == QStringLiteral("Dodaj do słownika")) menu.setActiveAction(action);
        }
        QTest::keyClick(&menu, Qt::Key_Return);
    });
    EXPECT_EQ(ViewMarks(), Marks{});
    // On a word that is right, the view's own menu only.
    const QStringList plain = ViewMenu({0, 1});
    EXPECT_FALSE(plain.contains(QStringLiteral("Dodaj do słownika")));
    // The Menu key as Shift+F10.
    area_.SetAllLines({"xqz"});
    EXPECT_TRUE(ViewMenu({0, 1}, {}, Qt::Key_Menu, Qt::NoModifier)
                    .contains(QStringLiteral("Dodaj do słownika")));
}

// The program's own path to the dictionary (the tests' small one here):
// taken on the first idle moment the view holds text, not before.
TEST(ViewSpellingDictionary, IsTakenOnceTheViewHoldsText) {
    PageView view;
    palvero::MemoryEditingArea area;
    view.SetArea(&area);
    auto* marks = new ViewSpellingMarks(&view);
    auto settle = [&] {
        QApplication::processEvents();
        while (marks->Pending()) QApplication::processEvents();
    };
    settle();
    // The area has no text yet, so even a settled view must not have opened a dictionary.
    EXPECT_EQ(marks->Checker(), nullptr);
    area.SetAllLines(
        {"Ala ma b\xB3"
         "endny"});
    settle();
    ASSERT_NE(marks->Checker(), nullptr);
    EXPECT_EQ(view.Underlines(), (std::vector<PageView::Underline>{{0, 7, 7}}));
    // Detach has to take the underlines away with the marks. The area is then released by hand, as
    // it is destroyed before the view here too.
    ViewSpellingMarks::Detach(&view);
    EXPECT_TRUE(view.Underlines().empty());
    view.SetArea(nullptr);
}

}  // namespace view_spelling_marks
}  // namespace
