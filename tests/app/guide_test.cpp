#include <QAccessible>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeWidget>

#include "app_fixture.h"

namespace {

using Guide = AppFixture;

QTreeWidget* Contents() {
    return PartOf<QTreeWidget>(GuideWindowPart(), "guideContents");
}
QTextEdit* GuideText() {
    return PartOf<QTextEdit>(GuideWindowPart(), "guideText");
}

int GuideWindowCount() {
    return static_cast<int>(Window()->findChildren<GuideWindow*>().size());
}

// The headings of the given level, as the text shows them.
QStringList Headings(int level) {
    QStringList found;
    for (QTextBlock block = GuideText()->document()->begin(); block.isValid();
         block = block.next()) {
        if (block.blockFormat().headingLevel() == level) found << block.text();
    }
    return found;
}

TEST_F(Guide, F1AndTheMenuItemShowOneWindowBesideTheText) {
    QStringList items;
    for (QAction* action : Part<QMenu>("helpMenu")->actions()) items << action->text();
    EXPECT_EQ(items, (QStringList{"&Podręcznik", "&O programie..."}));
    EXPECT_EQ(MenuAction("guideAction")->shortcut(), QKeySequence(Qt::Key_F1));
    // Made only when asked for.
    EXPECT_EQ(GuideWindowCount(), 0);

    QTest::keyClick(TextEdit(), Qt::Key_F1);
    ASSERT_EQ(GuideWindowCount(), 1);
    GuideWindow* guide = Window()->findChild<GuideWindow*>();
    EXPECT_TRUE(guide->isVisible());
    EXPECT_EQ(guide->windowTitle(), QStringLiteral("Podręcznik"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(guide)->role(), QAccessible::Dialog);
    // Modeless: typing goes on in the main window while the guide is open.
    EXPECT_FALSE(guide->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(Window()->isEnabled());
    EXPECT_EQ(EditorText(), QString()) << "F1 went into the text";

    // Moved, hidden and asked for again, from the menu and from another of
    // the program's windows: the same window, where it was left.
    guide->move(guide->pos() + QPoint(40, 30));
    const QPoint moved = guide->pos();
    guide->hide();
    MenuAction("guideAction")->trigger();
    EXPECT_TRUE(guide->isVisible());
    EXPECT_EQ(guide->pos(), moved);
    guide->hide();
    MenuAction("newSetAction")->trigger();
    QApplication::processEvents();
    QTest::keyClick(SetParts().number, Qt::Key_F1);
    EXPECT_TRUE(guide->isVisible());
    EXPECT_EQ(SetParts().number->text(), QString());
    EXPECT_EQ(GuideWindowCount(), 1);
}

// Each part of the program the operator meets has its section, listed in
// the contents in the order of the text.
TEST_F(Guide, EverySectionIsThereAndListedInTheContents) {
    const struct {
        const char* section;
        std::vector<const char*> parts;
    } expected[] = {
        {"Strony i separatory", {}},
        {"Pisanie i naprawa formatowania",
         {"Zanim zaczniesz pisać", "Układanie stron podczas pisania", "Napraw formatowanie",
          "Kasuj tekst", "Cofanie"}},
        {"Nowy tekst", {}},
        {"Otwieranie i zapisywanie",
         {"Plik tekstu", "Zapisywanie", "Kopia zapasowa obok pliku", "Otwieranie",
          "Pliki zapisane w UTF-8", "Niezapisane zmiany", "Ostatnio otwierane"}},
        {"Zestawy", {}},
        {"Znajdowanie i przechodzenie do strony", {"Znajdź", "Przejdź do strony"}},
        {"Pisownia", {}},
        {"Kopia niezapisanego tekstu", {}},
        {"Klawisze", {}},
    };
    EXPECT_EQ(Headings(1), QStringList{QStringLiteral("Podręcznik programu Palvero")});
    QStringList sections, parts;
    ASSERT_EQ(Contents()->topLevelItemCount(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < Contents()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = Contents()->topLevelItem(i);
        const auto& row = expected[i];
        EXPECT_EQ(item->text(0).toStdString(), row.section);
        sections << QString::fromUtf8(row.section);
        ASSERT_EQ(item->childCount(), static_cast<int>(row.parts.size())) << row.section;
        for (int j = 0; j < item->childCount(); ++j) {
            EXPECT_EQ(item->child(j)->text(0).toStdString(), row.parts[j]) << row.section;
            EXPECT_TRUE(item->child(j)->isExpanded() || item->isExpanded());
            parts << QString::fromUtf8(row.parts[j]);
        }
    }
    EXPECT_EQ(Headings(2), sections);
    EXPECT_EQ(Headings(3), parts);
}

// From the keyboard: the contents lead to a heading, the text takes a caret
// and scrolls, Esc hides the window, F1 brings it back.
TEST_F(Guide, ContentsLeadToTheTextAndEscHides) {
    Window()->showGuide();
    QApplication::processEvents();
    GuideWindow* guide = GuideWindowPart();
    // The text first, for reading; Tab reaches the contents and back.
    EXPECT_EQ(QApplication::focusWidget(), GuideText());
    EXPECT_EQ(GuideText()->verticalScrollBar()->value(), 0);
    QTest::keyClick(GuideText(), Qt::Key_PageDown);
    EXPECT_GT(GuideText()->verticalScrollBar()->value(), 0);
    QTest::keyClick(GuideText(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Contents());
    QTest::keyClick(Contents(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), GuideText());

    // Chosen in the contents: the heading at the top of the text, the caret
    // on it; Enter goes on to read there.
    const QList<QTreeWidgetItem*> sets =
        Contents()->findItems(QStringLiteral("Zestawy"), Qt::MatchExactly);
    ASSERT_EQ(sets.size(), 1);
    Contents()->setFocus();
    Contents()->setCurrentItem(sets.front());
    EXPECT_EQ(GuideText()->textCursor().block().text(), QStringLiteral("Zestawy"));
    const QRect caret = GuideText()->cursorRect();
    EXPECT_GE(caret.top(), 0);
    EXPECT_LT(caret.top(), caret.height() * 2) << "the heading is not at the top";
    QTest::keyClick(Contents(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), GuideText());
    EXPECT_TRUE(guide->isVisible());
    QTest::keyClick(GuideText(), Qt::Key_Down);
    EXPECT_EQ(GuideText()->textCursor().block().text().left(24),
              QStringLiteral("Zestaw to plik, który po"));

    QTest::keyClick(GuideText(), Qt::Key_Escape);
    EXPECT_FALSE(guide->isVisible());
    // Offscreen, no window manager gives the main window the focus back.
    Window()->activateWindow();
    QApplication::processEvents();
    QTest::keyClick(TextEdit(), Qt::Key_F1);
    EXPECT_TRUE(guide->isVisible());
    EXPECT_EQ(GuideWindowCount(), 1);
    // Esc closes it from the contents too.
    Contents()->setFocus();
    QTest::keyClick(Contents(), Qt::Key_Escape);
    EXPECT_FALSE(guide->isVisible());
}

}  // namespace
