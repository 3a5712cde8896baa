// The window's editing area over our own view: the editing-area table as
// the widget's area and the in-memory one pass it, and the window's side
// of it (the view's caret after the program's edits, one undo step per
// handler, the operator's edits told, scrolling) as the widget's area does.
#include "view_editing_area.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "editing_area_cases.h"
#include "page_view.h"
#include "text_place_printing.h"

namespace {
namespace view_editing_area {

using Lines = std::vector<std::string>;
using palvero::TextPlace;

TextPlace PlaceOf(const palvero::EditingArea& area, int offset) {
    const int line = area.LineFromChar(offset);
    return {line, offset - area.LineIndex(line)};
}

class ViewEditingAreaConformance : public ::testing::TestWithParam<EditingAreaCase> {};

TEST_P(ViewEditingAreaConformance, Case) {
    PageView view;
    ViewEditingArea area(&view);
    CheckEditingAreaCase(area, GetParam());
    // The view shows the caret the program left, with nothing selected.
    EXPECT_EQ(view.Caret(), PlaceOf(area, area.SelStart()));
    EXPECT_FALSE(view.HasSelection());
}

INSTANTIATE_TEST_SUITE_P(Table, ViewEditingAreaConformance, ::testing::ValuesIn(EditingAreaCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class ViewEditingAreaTest : public ::testing::Test {
protected:
    ViewEditingAreaTest() {
        view_.resize(300, 200);
        view_.show();
    }
    PageView view_;
    ViewEditingArea area_{&view_};
};

TEST_F(ViewEditingAreaTest, OnlyTheOperatorsEditsAreTold) {
    QSignalSpy told(&area_, &WindowEditingArea::operatorEdited);
    area_.SetAllLines({"abc", "def"});
    area_.Insert(1, "x");
    area_.ReplaceLines(0, 1, {"a", "b"});
    area_.Delete(0);
    area_.RunAsOneEdit([this] { area_.Add("y"); });
    area_.SetSelStart(1);
    area_.Clear();
    EXPECT_EQ(told.count(), 0);

    area_.SetAllLines({"abc"});
    QTest::keyClick(&view_, Qt::Key_X);
    EXPECT_EQ(told.count(), 1);
    QTest::keyClick(&view_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(told.count(), 2);
    EXPECT_EQ(area_.Store().AllLines(), Lines{"abc"});
}

TEST_F(ViewEditingAreaTest, ANewTextLeavesNothingToUndo) {
    area_.SetAllLines({"old"});
    QTest::keyClick(&view_, Qt::Key_X);
    ASSERT_TRUE(view_.CanUndo());
    area_.SetAllLines({"new", "text"});
    EXPECT_FALSE(view_.CanUndo());
    QTest::keyClick(&view_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(area_.Store().AllLines(), (Lines{"new", "text"}));
}

TEST_F(ViewEditingAreaTest, AHandlersEditsAreOneStepWithItsKey) {
    area_.SetAllLines({"abc"});
    area_.SetSelStart(3);
    area_.RunAsOneEdit([this] {
        area_.Add("page");
        area_.ReplaceLines(0, 1, {"ABC"});
        area_.SetSelStart(3);
    });
    // Through the typing hook, as the window types: the hook's edits and
    // the key are one step.
    view_.onKeyPress = [this](const std::function<void()>& applyKey) {
        area_.RunAsOneEdit([this] { area_.Add("laid out"); }, applyKey);
    };
    QTest::keyClick(&view_, Qt::Key_X);
    // Add leaves the caret behind the new line: the key goes there.
    EXPECT_EQ(area_.Store().AllLines(), (Lines{"ABC", "page", "laid outx"}));

    QTest::keyClick(&view_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(area_.Store().AllLines(), (Lines{"ABC", "page"}));
    QTest::keyClick(&view_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(area_.Store().AllLines(), Lines{"abc"});
    EXPECT_FALSE(view_.CanUndo());
}

TEST_F(ViewEditingAreaTest, TheProgramsCaretEndsTheSelection) {
    area_.SetAllLines({"abc", "defgh", "ij"});
    // Offsets count a line break as two.
    area_.Select(1, 8);
    EXPECT_EQ(view_.Anchor(), (TextPlace{0, 1}));
    EXPECT_EQ(view_.Caret(), (TextPlace{1, 3}));
    EXPECT_EQ(area_.SelStart(), 1);
    EXPECT_EQ(area_.SelEnd(), 8);
    // Selected upwards, the lower end is still the caret the pages read.
    view_.SetCaret({2, 1});
    view_.SetCaret({0, 2}, true);
    EXPECT_EQ(area_.SelStart(), 2);
    EXPECT_EQ(area_.SelEnd(), 13);

    // Any program edit, even one that leaves the caret's offset, ends the
    // selection where the program's caret is, as in the widget.
    area_.Insert(3, "k");
    EXPECT_FALSE(view_.HasSelection());
    EXPECT_EQ(view_.Caret(), PlaceOf(area_, area_.SelStart()));
    area_.Select(0, 5);
    area_.SetSelStart(0);
    EXPECT_FALSE(view_.HasSelection());
    EXPECT_EQ(view_.Caret(), (TextPlace{0, 0}));
    EXPECT_EQ(area_.SelEnd(), 0);
}

TEST_F(ViewEditingAreaTest, ALineShownAtTheTop) {
    Lines lines(1000);
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = "line " + std::to_string(i);
    area_.SetAllLines(lines);
    area_.ShowLineAtTop(500);
    EXPECT_EQ(view_.TopRow(), 500);
    // As far as the text reaches: the last line is on the last row.
    area_.ShowLineAtTop(999);
    EXPECT_EQ(view_.TopRow(), 1000 - view_.PageRows());
    area_.ShowLineAtTop(-5);
    EXPECT_EQ(view_.TopRow(), 0);
}

// The area may be owned by something the view owns (the window's document
// is the editing widget's child), or go first: either way nothing is left
// pointing at what went.
TEST(ViewEditingAreaLifetime, EitherMayGoFirst) {
    {
        auto view = std::make_unique<PageView>();
        auto* owner = new QObject(view.get());
        auto area = std::make_unique<ViewEditingArea>(view.get());
        area->SetAllLines({"abc"});
        // Held by the view's child from here on.
        QObject::connect(owner, &QObject::destroyed, [held = area.release()] { delete held; });
        view.reset();
    }
    {
        PageView view;
        view.show();
        {
            ViewEditingArea area(&view);
            area.SetAllLines({"abc"});
        }
        EXPECT_EQ(view.Area(), nullptr);
        QTest::keyClick(&view, Qt::Key_X);
        view.repaint();
    }
}

}  // namespace view_editing_area
}  // namespace
