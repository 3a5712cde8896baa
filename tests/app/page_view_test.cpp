// Our own editing view beside the window's QPlainTextEdit: the same keys
// from the same place must leave the caret and the selection in the same
// place in both, and the view must paint the rows that widget paints.
#include "page_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QTextBlock>
#include <functional>
#include <string>
#include <vector>

#include "page_text_edit.h"
#include "text/memory_editing_area.h"
#include "text_conversion.h"
#include "text_place_printing.h"
#include "view/row_breaking.h"
#include "view_beside_widget.h"
#include "window_fonts.h"

namespace {

using palvero::TextPlace;

// Small enough for a few rows of 15 cells, as a short text shows its rows
// in the window.

// Lines of three rows at 15 cells, broken at spaces, then a word broken
// inside and a line of punctuation.
std::vector<std::string> SampleLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i)
        lines.push_back("line " + std::to_string(i) + " abc defgh ijklmnop qr");
    lines.push_back("abcdefghijklmnopqrstuvwxyz0123 x");
    lines.push_back("ala, ma...kota! (x)");
    return lines;
}

struct Shown {
    TextPlace caret;
    TextPlace anchor;
};

// Our view and the window's widget, with the widget's caret read and set.
class PageViewTest : public ViewBesideWidgetTest {
protected:
    void PlaceInEdit(TextPlace anchor, TextPlace caret) {
        QTextCursor cursor(edit.document());
        cursor.setPosition(edit.document()->findBlockByNumber(anchor.line).position() +
                           anchor.column);
        cursor.setPosition(edit.document()->findBlockByNumber(caret.line).position() + caret.column,
                           QTextCursor::KeepAnchor);
        edit.setTextCursor(cursor);
    }
    Shown InEdit() const {
        const QTextCursor cursor = edit.textCursor();
        const QTextBlock anchorBlock = edit.document()->findBlock(cursor.anchor());
        return {{cursor.blockNumber(), cursor.positionInBlock()},
                {anchorBlock.blockNumber(), cursor.anchor() - anchorBlock.position()}};
    }
};

struct KeyCase {
    const char* name;
    TextPlace anchor;
    TextPlace caret;
    std::vector<QKeyCombination> keys;
    TextPlace wantedAnchor;
    TextPlace wantedCaret;
    // Page keys: the widget mixes rows and pixels in where it puts the caret,
    // so only the view is held to these.
    bool viewOnly = false;
};

constexpr auto kShift = Qt::ShiftModifier;
constexpr auto kCtrl = Qt::ControlModifier;

QKeyCombination Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return QKeyCombination(modifiers, key);
}

// Line 0 is "line 0 abc defgh ijklmnop qr": rows [0, 11), [11, 26), [26, 28).
// Line 40 is "abcdefghijklmnopqrstuvwxyz0123 x": rows [0, 15), [15, 31), [31, 32).
const std::vector<KeyCase>& KeyCases() {
    static const std::vector<KeyCase> cases = {
        {"RightLeft",
         {0, 0},
         {0, 0},
         {Key(Qt::Key_Right), Key(Qt::Key_Right), Key(Qt::Key_Left)},
         {0, 1},
         {0, 1}},
        {"RightOverLineBreak", {0, 28}, {0, 28}, {Key(Qt::Key_Right)}, {1, 0}, {1, 0}},
        {"LeftOverLineBreak", {1, 0}, {1, 0}, {Key(Qt::Key_Left)}, {0, 28}, {0, 28}},
        {"LeftAtStartStays", {0, 0}, {0, 0}, {Key(Qt::Key_Left)}, {0, 0}, {0, 0}},
        {"ShiftRightSelects",
         {0, 2},
         {0, 2},
         {Key(Qt::Key_Right, kShift), Key(Qt::Key_Right, kShift), Key(Qt::Key_Right, kShift)},
         {0, 2},
         {0, 5}},
        {"LeftEndsSelectionAtItsStart", {0, 3}, {0, 7}, {Key(Qt::Key_Left)}, {0, 3}, {0, 3}},
        {"RightEndsSelectionAtItsEnd", {0, 7}, {0, 3}, {Key(Qt::Key_Right)}, {0, 7}, {0, 7}},
        {"CtrlRightByWords",
         {0, 0},
         {0, 0},
         {Key(Qt::Key_Right, kCtrl), Key(Qt::Key_Right, kCtrl), Key(Qt::Key_Right, kCtrl)},
         {0, 11},
         {0, 11}},
        {"CtrlRightToNextLine",
         {0, 26},
         {0, 26},
         {Key(Qt::Key_Right, kCtrl), Key(Qt::Key_Right, kCtrl), Key(Qt::Key_Right, kCtrl)},
         {1, 5},
         {1, 5}},
        {"CtrlLeftByWords",
         {0, 28},
         {0, 28},
         {Key(Qt::Key_Left, kCtrl), Key(Qt::Key_Left, kCtrl)},
         {0, 17},
         {0, 17}},
        {"CtrlLeftToPreviousLine",
         {1, 0},
         {1, 0},
         {Key(Qt::Key_Left, kCtrl), Key(Qt::Key_Left, kCtrl)},
         {0, 26},
         {0, 26}},
        {"CtrlRightOverPunctuation",
         {41, 0},
         {41, 0},
         {Key(Qt::Key_Right, kCtrl), Key(Qt::Key_Right, kCtrl), Key(Qt::Key_Right, kCtrl),
          Key(Qt::Key_Right, kCtrl), Key(Qt::Key_Right, kCtrl)},
         {41, 14},
         {41, 14}},
        {"CtrlLeftOverPunctuation",
         {41, 19},
         {41, 19},
         {Key(Qt::Key_Left, kCtrl), Key(Qt::Key_Left, kCtrl), Key(Qt::Key_Left, kCtrl),
          Key(Qt::Key_Left, kCtrl)},
         {41, 14},
         {41, 14}},
        {"ShiftCtrlRightSelectsWords",
         {0, 5},
         {0, 5},
         {Key(Qt::Key_Right, kShift | kCtrl), Key(Qt::Key_Right, kShift | kCtrl)},
         {0, 5},
         {0, 11}},
        {"DownByRows", {0, 2}, {0, 2}, {Key(Qt::Key_Down)}, {0, 13}, {0, 13}},
        {"DownIntoNextLine",
         {0, 5},
         {0, 5},
         {Key(Qt::Key_Down), Key(Qt::Key_Down), Key(Qt::Key_Down)},
         {1, 5},
         {1, 5}},
        {"DownToShorterRowAndBackKeepsColumn",
         {40, 5},
         {40, 5},
         {Key(Qt::Key_Down), Key(Qt::Key_Down), Key(Qt::Key_Up)},
         {40, 20},
         {40, 20}},
        {"DownOnLastRowStays", {41, 17}, {41, 17}, {Key(Qt::Key_Down)}, {41, 17}, {41, 17}},
        {"UpOnFirstRowStays", {0, 3}, {0, 3}, {Key(Qt::Key_Up)}, {0, 3}, {0, 3}},
        {"UpKeepsColumnPastShortRows",
         {1, 25},
         {1, 25},
         {Key(Qt::Key_Up), Key(Qt::Key_Up)},
         {0, 28},
         {0, 28}},
        {"ShiftDownSelectsFromCaret", {0, 2}, {0, 2}, {Key(Qt::Key_Down, kShift)}, {0, 2}, {0, 13}},
        {"DownFromSelectionMovesCaretOnly", {0, 3}, {0, 7}, {Key(Qt::Key_Down)}, {0, 18}, {0, 18}},
        {"EndStopsBeforeBreakingSpace", {0, 0}, {0, 0}, {Key(Qt::Key_End)}, {0, 10}, {0, 10}},
        {"EndAgainStays", {0, 0}, {0, 0}, {Key(Qt::Key_End), Key(Qt::Key_End)}, {0, 10}, {0, 10}},
        {"EndInBrokenWordGoesToNextRow",
         {40, 0},
         {40, 0},
         {Key(Qt::Key_End), Key(Qt::Key_End)},
         {40, 30},
         {40, 30}},
        {"EndOfLastRow", {0, 27}, {0, 27}, {Key(Qt::Key_End)}, {0, 28}, {0, 28}},
        {"HomeToRowStart", {0, 14}, {0, 14}, {Key(Qt::Key_Home)}, {0, 11}, {0, 11}},
        {"ShiftHomeSelects", {0, 14}, {0, 14}, {Key(Qt::Key_Home, kShift)}, {0, 14}, {0, 11}},
        {"CtrlEnd", {3, 3}, {3, 3}, {Key(Qt::Key_End, kCtrl)}, {41, 19}, {41, 19}},
        {"CtrlHome", {30, 3}, {30, 3}, {Key(Qt::Key_Home, kCtrl)}, {0, 0}, {0, 0}},
        {"ShiftCtrlEndSelectsToEnd",
         {1, 2},
         {1, 2},
         {Key(Qt::Key_End, kShift | kCtrl)},
         {1, 2},
         {41, 19}},
        {"CtrlASelectsAll", {5, 5}, {5, 5}, {Key(Qt::Key_A, kCtrl)}, {0, 0}, {41, 19}},
        {"CtrlUpAndDownMoveNothing",
         {2, 5},
         {2, 5},
         {Key(Qt::Key_Down, kCtrl), Key(Qt::Key_Up, kCtrl), Key(Qt::Key_Up, kCtrl)},
         {2, 5},
         {2, 5}},
        {"PageDownKeepsScreenPlace", {0, 2}, {0, 2}, {Key(Qt::Key_PageDown)}, {2, 2}, {2, 2}, true},
        {"PageDownTwice",
         {0, 2},
         {0, 2},
         {Key(Qt::Key_PageDown), Key(Qt::Key_PageDown)},
         {4, 2},
         {4, 2},
         true},
        {"PageUpBackNearStartGoesToStart",
         {0, 2},
         {0, 2},
         {Key(Qt::Key_PageDown), Key(Qt::Key_PageUp)},
         {0, 0},
         {0, 0},
         true},
        {"PageDownAtLastScreenGoesToEnd",
         {41, 17},
         {41, 17},
         {Key(Qt::Key_PageDown)},
         {41, 19},
         {41, 19},
         true},
        {"ShiftPageDownSelects",
         {0, 2},
         {0, 2},
         {Key(Qt::Key_PageDown, kShift)},
         {0, 2},
         {2, 2},
         true},
    };
    return cases;
}

TEST_F(PageViewTest, KeysMoveCaretAndSelectionAsTheWidgetDoes) {
    Show(SampleLines());
    for (const KeyCase& c : KeyCases()) {
        SCOPED_TRACE(c.name);
        view.SetCaret(c.anchor);
        view.SetCaret(c.caret, true);
        PlaceInEdit(c.anchor, c.caret);
        for (QKeyCombination key : c.keys) {
            QTest::keyClick(&view, key.key(), key.keyboardModifiers());
            QTest::keyClick(&edit, key.key(), key.keyboardModifiers());
        }
        EXPECT_EQ(view.Caret(), c.wantedCaret);
        EXPECT_EQ(view.Anchor(), c.wantedAnchor);
        if (c.viewOnly) continue;
        const Shown inEdit = InEdit();
        EXPECT_EQ(inEdit.caret, c.wantedCaret) << "widget";
        EXPECT_EQ(inEdit.anchor, c.wantedAnchor) << "widget";
    }
}

}  // namespace

namespace {

// The pixels in which two pictures of the same size differ.
int DifferingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
    }
    return differing;
}

QImage Picture(QWidget* viewport) {
    return viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_F(PageViewTest, PaintsTheRowsTheWidgetPaints) {
    std::vector<std::string> lines = SampleLines();
    lines[1] = "\xA3\xF3\x64\x9F \xBF\xF3\xB3w \xB9 \xE6ma";  // Polish letters
    Show(lines);
    view.clearFocus();
    edit.clearFocus();
    EXPECT_EQ(DifferingPixels(Picture(view.viewport()), Picture(edit.viewport())), 0);
    // Scrolled into the text, and with a selection over two lines.
    for (QAbstractScrollArea* area :
         {static_cast<QAbstractScrollArea*>(&view), static_cast<QAbstractScrollArea*>(&edit)}) {
        area->verticalScrollBar()->setValue(7);
    }
    view.SetCaret({3, 4});
    view.SetCaret({4, 14}, true);
    PlaceInEdit({3, 4}, {4, 14});
    QApplication::processEvents();
    ASSERT_EQ(view.TopRow(), 7);
    ASSERT_EQ(edit.verticalScrollBar()->value(), 7);
    EXPECT_EQ(DifferingPixels(Picture(view.viewport()), Picture(edit.viewport())), 0);
}

TEST_F(PageViewTest, CaretStandsWhereTheWidgetPutsIt) {
    Show(SampleLines());
    // At the top of the text: scrolled, the widget reports its caret a pixel
    // lower than the rows it draws, which the view does not copy.
    for (TextPlace place : {TextPlace{0, 0}, TextPlace{0, 10}, TextPlace{0, 11}, TextPlace{1, 28},
                            TextPlace{1, 16}}) {
        SCOPED_TRACE(testing::PrintToString(place));
        QTextCursor cursor(edit.document());
        cursor.setPosition(edit.document()->findBlockByNumber(place.line).position() +
                           place.column);
        view.SetCaret(place);
        EXPECT_EQ(view.CaretRect(), edit.cursorRect(cursor));
    }
}

TEST_F(PageViewTest, MouseMovesCaretAndSelectionAsInTheWidget) {
    Show(SampleLines());
    // Points of the viewport: in a cell's left and right half, past the end
    // of a wrapped row and of a line's last row, in the margins, below the
    // text's rows.
    const QPoint points[] = {{4, 10},   {9, 10},   {10, 10},  {21, 30}, {22, 30},
                             {180, 10}, {180, 30}, {100, 60}, {0, 0},   {60, 140}};
    for (QPoint point : points) {
        SCOPED_TRACE(testing::PrintToString(point));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, point);
        QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, point);
        EXPECT_EQ(view.Caret(), InEdit().caret);
        EXPECT_EQ(view.Anchor(), InEdit().anchor);
    }
    // Shift+click selects from where the caret was, a drag from where it
    // starts (outside any selection: in one the widget drags the text);
    // a double click selects the word at the click.
    const auto both = [&](const std::function<void(QWidget*)>& act) {
        act(view.viewport());
        act(edit.viewport());
        EXPECT_EQ(view.Caret(), InEdit().caret);
        EXPECT_EQ(view.Anchor(), InEdit().anchor);
    };
    view.verticalScrollBar()->setValue(0);
    edit.verticalScrollBar()->setValue(0);
    both([](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(30, 10)); });
    both([](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, kShift, QPoint(60, 52)); });
    EXPECT_EQ(view.Anchor(), (TextPlace{0, 2}));
    EXPECT_EQ(view.Caret(), (TextPlace{0, 28}));
    both([](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(150, 120)); });
    both([](QWidget* w) {
        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(60, 30));
        QMouseEvent move(QEvent::MouseMove, QPointF(120, 75), w->mapToGlobal(QPointF(120, 75)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(120, 75));
    });
    EXPECT_EQ(view.Anchor(), (TextPlace{0, 16}));
    EXPECT_EQ(view.Caret(), (TextPlace{1, 10}));
    for (QPoint point : {QPoint(50, 10), QPoint(72, 10), QPoint(100, 30)}) {
        SCOPED_TRACE(testing::PrintToString(point));
        both([point](QWidget* w) { QTest::mouseDClick(w, Qt::LeftButton, {}, point); });
    }
    // A drag on from a double click goes by whole words, either way, to the
    // nearer end of the word under the mouse; beside a word it stays.
    for (QPoint to : {QPoint(120, 75), QPoint(100, 75), QPoint(20, 8)}) {
        SCOPED_TRACE(testing::PrintToString(to));
        both([to](QWidget* w) {
            QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(100, 30));
            QMouseEvent move(QEvent::MouseMove, QPointF(to), w->mapToGlobal(QPointF(to)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(w, &move);
            QTest::mouseRelease(w, Qt::LeftButton, {}, to);
        });
    }
    EXPECT_EQ(view.Anchor(), (TextPlace{0, 25}));
    EXPECT_EQ(view.Caret(), (TextPlace{0, 0}));
    // A third click selects the line with its line break.
    both([](QWidget* w) {
        QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(100, 75));
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(100, 75));
    });
    EXPECT_EQ(view.Anchor(), (TextPlace{1, 0}));
    EXPECT_EQ(view.Caret(), (TextPlace{2, 0}));
}

TEST_F(PageViewTest, ScrollBarCountsRows) {
    // Lines with no space break into as many rows as their estimate says;
    // lines of words are counted as they are shown.
    std::vector<std::string> lines(100, std::string(100, 'a'));
    Show(lines);
    const int rowsPerLine =
        palvero::CountRows(lines[0], view.CellsPerRow(), palvero::RowWrap::AtSpacesOrAnywhere);
    EXPECT_EQ(view.verticalScrollBar()->maximum() + view.verticalScrollBar()->pageStep(),
              100 * rowsPerLine);
    EXPECT_EQ(view.verticalScrollBar()->pageStep(), view.PageRows());

    lines = SampleLines();
    Show(lines);
    for (int i = 0; i < 30; ++i) QTest::keyClick(&view, Qt::Key_PageDown);
    int rows = 0;
    for (const std::string& line : lines) {
        rows += palvero::CountRows(line, view.CellsPerRow(), palvero::RowWrap::AtSpacesOrAnywhere);
    }
    EXPECT_EQ(view.Caret(), (TextPlace{41, 19}));
    EXPECT_EQ(view.verticalScrollBar()->maximum() + view.verticalScrollBar()->pageStep(), rows);
    EXPECT_EQ(view.TopRow(), rows - view.PageRows());
}

TEST_F(PageViewTest, ShowsATenMebibyteLineAtOnce) {
    // Words of six letters: rows break at spaces all the way.
    std::string line(10 << 20, 'a');
    for (std::size_t i = 6; i < line.size(); i += 7) line[i] = ' ';
    area.SetAllLines({line});
    view.SetArea(&area);
    view.show();
    QApplication::processEvents();
    EXPECT_GT(view.verticalScrollBar()->maximum(), 600000);
    QTest::keyClick(&view, Qt::Key_End, kCtrl);
    EXPECT_EQ(view.Caret(), (TextPlace{0, static_cast<int>(line.size())}));
    // Reaching the end broke the whole line: the scroll bar has its rows.
    const int rows =
        palvero::CountRows(line, view.CellsPerRow(), palvero::RowWrap::AtSpacesOrAnywhere);
    EXPECT_EQ(view.verticalScrollBar()->maximum() + view.verticalScrollBar()->pageStep(), rows);
    EXPECT_EQ(view.TopRow(), rows - view.PageRows());
    QTest::keyClick(&view, Qt::Key_PageUp);
    EXPECT_EQ(view.TopRow(), rows - 2 * view.PageRows());
    const QImage end = Picture(view.viewport());
    EXPECT_NE(end.pixel(view.CellRect(0, 0).center()), end.pixel(view.CellRect(0, 6).center()));
}

TEST_F(PageViewTest, ShowsTwoMillionLinesAtOnce) {
    palvero::LineBlock lines;
    lines.reserve(2000000);
    for (int i = 0; i < 2000000; ++i) lines.push_back("line " + std::to_string(i));
    area.SetAllLines(std::move(lines));
    view.SetArea(&area);
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 2000000 - view.PageRows());

    // Its first screen is what the first lines alone show.
    palvero::MemoryEditingArea first;
    first.SetAllLines({"line 0", "line 1", "line 2", "line 3", "line 4", "line 5", "line 6"});
    PageView small;
    small.setFont(EditingAreaFont());
    small.resize(ViewSize());
    small.SetArea(&first);
    small.show();
    QApplication::processEvents();
    EXPECT_EQ(DifferingPixels(Picture(view.viewport()), Picture(small.viewport())), 0);

    QTest::keyClick(&view, Qt::Key_End, kCtrl);
    EXPECT_EQ(view.Caret(), (TextPlace{1999999, 12}));
    EXPECT_EQ(view.TopRow(), 2000000 - view.PageRows());
    QTest::keyClick(&view, Qt::Key_PageUp);
    EXPECT_EQ(view.TopRow(), 2000000 - 2 * view.PageRows());
    EXPECT_EQ(view.Caret(), (TextPlace{1999999 - view.PageRows(), 12}));
}

TEST_F(PageViewTest, FollowsTheLineStoresEdits) {
    // Lines of one row, so that rows above the screen are counted alike in
    // both without being shown.
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i) lines.push_back("line " + std::to_string(i));
    Show(lines);
    view.verticalScrollBar()->setValue(12);
    view.SetCaret({13, 3});
    view.SetCaret({14, 4}, true);
    const auto expectShownAsWidget = [&](int top) {
        QString text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) text += u'\n';
            text += FromWindows1250(lines[i]);
        }
        edit.setPlainText(text);
        PlaceInEdit(view.Anchor(), view.Caret());
        edit.verticalScrollBar()->setValue(top);
        QApplication::processEvents();
        EXPECT_EQ(view.TopRow(), top);
        EXPECT_EQ(DifferingPixels(Picture(view.viewport()), Picture(edit.viewport())), 0);
    };
    // A line in above the screen: the lines shown stay, the selection moves
    // with its lines.
    area.Insert(2, "new line");
    lines.insert(lines.begin() + 2, "new line");
    EXPECT_EQ(view.Anchor(), (TextPlace{14, 3}));
    EXPECT_EQ(view.Caret(), (TextPlace{15, 4}));
    expectShownAsWidget(13);
    // Lines on the screen behind the selection replaced by fewer, one of
    // them wider than the view.
    area.ReplaceLines(16, 3, palvero::LineBlock{"a b c d e f g h i j k", "d"});
    lines.erase(lines.begin() + 16, lines.begin() + 19);
    lines.insert(lines.begin() + 16, {"a b c d e f g h i j k", "d"});
    EXPECT_EQ(view.Caret(), (TextPlace{15, 4}));
    expectShownAsWidget(13);
    // A selected line itself: its end of the selection goes where the
    // store's caret went.
    area.Delete(15);
    lines.erase(lines.begin() + 15);
    EXPECT_EQ(view.Anchor(), (TextPlace{14, 3}));
    EXPECT_EQ(area.LineIndex(view.Caret().line) + view.Caret().column, area.SelStart());
    expectShownAsWidget(13);
    // The top row the second of the wide line's two: a line in above the
    // screen leaves the screen as it was.
    view.verticalScrollBar()->setValue(16);
    const QImage before = Picture(view.viewport());
    area.Insert(0, "first");
    EXPECT_EQ(view.TopRow(), 17);
    EXPECT_EQ(DifferingPixels(Picture(view.viewport()), before), 0);
}

TEST_F(PageViewTest, CaretBlinksAtThePlatformsRate) {
    // The desktop's period comes back however the test ends.
    struct Period {
        int platform = QGuiApplication::styleHints()->cursorFlashTime();
        ~Period() { QGuiApplication::styleHints()->setCursorFlashTime(platform); }
    } period;
    QGuiApplication::styleHints()->setCursorFlashTime(100);
    Show(SampleLines());
    view.activateWindow();
    view.setFocus();
    const auto waitFor = [](const std::function<bool()>& done) {
        // Generous: a loaded machine under a sanitiser is slow.
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 30000) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return view.hasFocus(); }));
    EXPECT_TRUE(waitFor([&] { return !view.CaretShown(); }));
    EXPECT_TRUE(waitFor([&] { return view.CaretShown(); }));
    // No period: the caret stays.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    EXPECT_TRUE(view.CaretShown());
    const QImage shown = Picture(view.viewport());
    EXPECT_EQ(QColor(shown.pixel(view.CaretRect().center())), view.palette().color(QPalette::Text));
    view.clearFocus();
    EXPECT_FALSE(view.CaretShown());
}

TEST_F(PageViewTest, DragBelowTheRowsScrollsOn) {
    Show(SampleLines());
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(30, 10));
    const QPointF below(30, view.viewport()->height() + 40);
    QMouseEvent move(QEvent::MouseMove, below, view.viewport()->mapToGlobal(below), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    // No further move: the view goes on scrolling by itself, the selection
    // with it (generous: a loaded machine under a sanitiser is slow).
    QElapsedTimer timer;
    timer.start();
    while (view.TopRow() < 5 && timer.elapsed() < 30000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_GE(view.TopRow(), 5);
    EXPECT_EQ(view.Anchor(), (TextPlace{0, 2}));
    EXPECT_GE(view.Caret(), (TextPlace{3, 0}));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, below.toPoint());
}

}  // namespace
