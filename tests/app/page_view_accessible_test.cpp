// What a screen reader and a magnifier read of our editing view, beside what
// they read of the window's QPlainTextEdit holding the same text: the same
// text, offsets, caret, selection and units, and where that widget is wrong
// (the place of a character, the unit before and after an offset) the truth.
#include "page_view_accessible.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <functional>
#include <string>
#include <vector>

#include "page_text_edit.h"
#include "page_view.h"
#include "text/memory_editing_area.h"
#include "text_conversion.h"
#include "view_beside_widget.h"
#include "window_fonts.h"

namespace {
// Apart from the view's own tests when files are built together.
namespace view_accessible {

// Rows of at most 15 cells, as in the view's own tests.

// Rows broken at spaces and inside a word, sentences, punctuation, an empty
// line and Polish letters (Windows-1250 bytes).
std::vector<std::string> SampleLines() {
    return {"line 0 abc defgh ijklmnop qr",
            "ala, ma...kota! (x) Zdanie. Drugie zdanie?",
            "",
            "abcdefghijklmnopqrstuvwxyz0123 x",
            ToWindows1250(QStringLiteral("Zażółć gęślą jaźń")),
            "  dwie  spacje  ",
            "end"};
}

QString Joined(const std::vector<std::string>& lines) {
    QString text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += u'\n';
        text += FromWindows1250(lines[i]);
    }
    return text;
}

struct Unit {
    int start = -1;
    int end = -1;
    QString text;
    friend bool operator==(const Unit&, const Unit&) = default;
};

void PrintTo(const Unit& unit, std::ostream* out) {
    *out << "[" << unit.start << ", " << unit.end << ") \"" << unit.text.toStdString() << "\"";
}

using Reader = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int*,
                                                     int*) const;

Unit Read(QAccessibleTextInterface* text, Reader reader, int offset,
          QAccessible::TextBoundaryType boundary) {
    Unit unit;
    unit.text = (text->*reader)(offset, boundary, &unit.start, &unit.end);
    return unit;
}

// Our view and the window's widget over the same text, each with its
// accessible interface.
class PageViewAccessibleTest : public ViewBesideWidgetTest {
protected:
    static QAccessibleInterface* Of(QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget);
    }
    QAccessibleTextInterface* Ours() { return Of(&view)->textInterface(); }
    QAccessibleTextInterface* Theirs() { return Of(&edit)->textInterface(); }
    // The caret and the selection as a screen reader reads them.
    static std::vector<int> CaretAndSelection(QAccessibleTextInterface* text) {
        int start = 0;
        int end = 0;
        text->selection(0, &start, &end);
        return {text->cursorPosition(), text->selectionCount(), start, end};
    }
};

TEST_F(PageViewAccessibleTest, ReadAsTheWidgetIsRead) {
    Show(SampleLines());
    QAccessibleInterface* ours = Of(&view);
    QAccessibleInterface* theirs = Of(&edit);
    ASSERT_NE(ours->textInterface(), nullptr);
    ASSERT_NE(ours->editableTextInterface(), nullptr);
    EXPECT_EQ(ours->role(), QAccessible::EditableText);
    EXPECT_EQ(ours->role(), theirs->role());
    for (const QAccessible::Text name :
         {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help}) {
        EXPECT_EQ(ours->text(name).toStdString(), theirs->text(name).toStdString()) << name;
    }
    EXPECT_EQ(ours->text(QAccessible::Name), QStringLiteral("Tekst"));
    // The widget offers no value interface: its text is its value.
    EXPECT_EQ(ours->valueInterface(), nullptr);
    EXPECT_EQ(theirs->valueInterface(), nullptr);
    view.activateWindow();
    view.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view, 30'000));
    for (QAccessibleInterface* accessible : {ours, theirs}) {
        const QAccessible::State state = accessible->state();
        EXPECT_TRUE(state.multiLine && state.editable && state.focusable && state.selectableText);
        EXPECT_FALSE(state.readOnly);
    }
    EXPECT_TRUE(ours->state().focused);

    // What the end-to-end tests read: the whole text with "\n" line breaks,
    // any piece of it, the caret and the selected text.
    EXPECT_EQ(Ours()->characterCount(), Theirs()->characterCount());
    EXPECT_EQ(Ours()->text(0, Ours()->characterCount()).toStdString(),
              Joined(SampleLines()).toStdString());
    for (const auto& [start, end] : std::vector<std::pair<int, int>>{
             {0, 5}, {25, 32}, {70, 75}, {5, 3}, {-1, 4}, {100, 112}, {9, 9}}) {
        EXPECT_EQ(Ours()->text(start, end).toStdString(), Theirs()->text(start, end).toStdString())
            << start << ", " << end;
    }
    for (QAccessibleTextInterface* text : {Ours(), Theirs()}) {
        text->setCursorPosition(33);
        text->setSelection(0, 40, 30);
    }
    EXPECT_EQ(CaretAndSelection(Ours()), CaretAndSelection(Theirs()));
    EXPECT_EQ(CaretAndSelection(Ours()), (std::vector<int>{30, 1, 30, 40}));
    // One run of one font, the same keys as the widget's.
    int start = -1;
    int end = -1;
    const QString attributes = Ours()->attributes(12, &start, &end);
    EXPECT_EQ(std::vector<int>({start, end}), (std::vector<int>{0, Ours()->characterCount()}));
    const auto keys = [](const QString& attributes) {
        QStringList names;
        for (const QString& pair : attributes.split(u';', Qt::SkipEmptyParts)) {
            names << pair.section(u':', 0, 0);
        }
        return names.join(u' ').toStdString();
    };
    EXPECT_EQ(keys(attributes), keys(Theirs()->attributes(12, &start, &end)));
    EXPECT_TRUE(attributes.startsWith(
        QStringLiteral("font-family:\"%1\";").arg(EditingAreaFont().family())));
    EXPECT_EQ(view.Anchor(), (palvero::TextPlace{1, 11}));
}

// Every offset, every unit: the text at it as the widget gives it. Lines are
// the rows on the screen (less the space a row broke at), paragraphs the
// lines of the text, words and sentences within a line.
TEST_F(PageViewAccessibleTest, UnitAtEveryOffsetAsInTheWidget) {
    Show(SampleLines());
    const int count = Ours()->characterCount();
    for (const auto boundary :
         {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
          QAccessible::ParagraphBoundary, QAccessible::LineBoundary}) {
        for (int offset = 0; offset <= count; ++offset) {
            EXPECT_EQ(Read(Ours(), &QAccessibleTextInterface::textAtOffset, offset, boundary),
                      Read(Theirs(), &QAccessibleTextInterface::textAtOffset, offset, boundary))
                << "boundary " << boundary << " at " << offset;
        }
    }
}

// The unit before and after an offset. The widget gives the unit at the
// offset again for most of these (it looks beside the unit's edge and finds
// the same unit), so ours are held to what they mean.
TEST_F(PageViewAccessibleTest, UnitsBeforeAndAfter) {
    Show(SampleLines());
    const struct {
        int offset;
        QAccessible::TextBoundaryType boundary;
        Unit before;
        Unit after;
    } cases[] = {
        {0, QAccessible::CharBoundary, {}, {1, 2, "i"}},
        {28, QAccessible::CharBoundary, {27, 28, "r"}, {29, 30, "a"}},
        {2, QAccessible::WordBoundary, {}, {5, 6, "0"}},
        {12, QAccessible::WordBoundary, {7, 10, "abc"}, {17, 25, "ijklmnop"}},
        // Over a line break: the last word of the line before.
        {30, QAccessible::WordBoundary, {26, 28, "qr"}, {32, 33, ","}},
        // Among spaces, the word in front of them; over spaces at a line's
        // start, the previous line's last word.
        {131, QAccessible::WordBoundary, {119, 123, "jaźń"}, {132, 138, "spacje"}},
        {50,
         QAccessible::SentenceBoundary,
         {29, 45, "ala, ma...kota! "},
         {57, 71, "Drugie zdanie?"}},
        // Rows of the screen, the empty line one of them.
        {12, QAccessible::LineBoundary, {0, 10, "line 0 abc"}, {26, 28, "qr"}},
        {72, QAccessible::LineBoundary, {57, 71, "Drugie zdanie?"}, {73, 88, "abcdefghijklmno"}},
        {72,
         QAccessible::ParagraphBoundary,
         {29, 71, "ala, ma...kota! (x) Zdanie. Drugie zdanie?"},
         {73, 105, "abcdefghijklmnopqrstuvwxyz0123 x"}},
        {143, QAccessible::ParagraphBoundary, {124, 140, "  dwie  spacje  "}, {}},
        {0, QAccessible::NoBoundary, {}, {}},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(
            Read(Ours(), &QAccessibleTextInterface::textBeforeOffset, row.offset, row.boundary),
            row.before)
            << "before " << row.offset << ", boundary " << row.boundary;
        EXPECT_EQ(
            Read(Ours(), &QAccessibleTextInterface::textAfterOffset, row.offset, row.boundary),
            row.after)
            << "after " << row.offset << ", boundary " << row.boundary;
    }
}

// Edits by assistive technology, as the widget takes them: the same text,
// and the caret and the selection on the characters they stood by.
TEST_F(PageViewAccessibleTest, EditsAsInTheWidget) {
    Show(SampleLines());
    const std::vector<std::function<void(QAccessibleEditableTextInterface*)>> edits = {
        [](auto* text) { text->insertText(10, QStringLiteral("XY")); },
        [](auto* text) { text->insertText(2, QStringLiteral("AB\nC")); },
        [](auto* text) { text->deleteText(0, 3); },
        [](auto* text) { text->replaceText(1, 4, QStringLiteral("ę")); },
        [](auto* text) { text->deleteText(20, 45); },
        [](auto* text) { text->replaceText(40, 30, QStringLiteral("\n\n")); },
        [](auto* text) { text->insertText(0, QStringLiteral("nowy\n")); },
    };
    for (QAccessibleTextInterface* text : {Ours(), Theirs()}) text->setSelection(0, 12, 31);
    for (std::size_t i = 0; i < edits.size(); ++i) {
        edits[i](Of(&view)->editableTextInterface());
        edits[i](Of(&edit)->editableTextInterface());
        const int count = Theirs()->characterCount();
        ASSERT_EQ(Ours()->text(0, count + 1).toStdString(), Theirs()->text(0, count).toStdString())
            << "edit " << i;
        EXPECT_EQ(CaretAndSelection(Ours()), CaretAndSelection(Theirs())) << "edit " << i;
    }
    // Where they part: the store holds Windows-1250 bytes, so a character
    // the code page lacks is cut down as typing cuts it; the widget keeps it.
    Of(&view)->editableTextInterface()->insertText(0, QStringLiteral("→€"));
    EXPECT_EQ(Ours()->text(0, 2), QStringLiteral("?€"));
}

// Text-coloured pixels inside a rectangle of the viewport (taken a pixel in
// from each side, where a neighbour's smoothed edge may reach).
int InkIn(const QImage& image, const QRect& rect, QRgb base) {
    // The image has the screen's pixels, the rectangle the widget's.
    const qreal ratio = image.devicePixelRatio();
    const QRect pixels(
        QPoint(qRound(rect.left() * ratio), qRound(rect.top() * ratio)),
        QPoint(qRound((rect.right() + 1) * ratio) - 1, qRound((rect.bottom() + 1) * ratio) - 1));
    int ink = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (image.rect().contains(x, y) && image.pixel(x, y) != base) ++ink;
        }
    }
    return ink;
}

// A magnifier follows the caret to the cell where each character is painted:
// on every row, and after scrolling. The widget puts every row at the first
// one's height; its first row is where ours is.
TEST_F(PageViewAccessibleTest, EachCharacterIsWhereItIsPainted) {
    std::vector<std::string> lines = SampleLines();
    for (int i = 0; i < 30; ++i) lines.push_back("x" + std::to_string(i) + " .");
    Show(lines);
    const QPoint ourOrigin = view.viewport()->mapToGlobal(QPoint(0, 0));
    const QPoint theirOrigin = edit.viewport()->mapToGlobal(QPoint(0, 0));
    // On the first row the widget's rectangles are ours but for its
    // rounding down where we round, and the margin above the row that it
    // leaves out.
    for (int offset = 0; offset < 10; ++offset) {
        const QRect ours = Ours()->characterRect(offset).translated(-ourOrigin);
        const QRect theirs = Theirs()->characterRect(offset).translated(-theirOrigin);
        EXPECT_NEAR(ours.left(), theirs.left(), 1) << offset;
        EXPECT_NEAR(ours.right(), theirs.right(), 1) << offset;
        EXPECT_EQ(ours.top(), theirs.top() + 4) << offset;
        EXPECT_EQ(ours.height(), theirs.height()) << offset;
    }
    const QString text = Ours()->text(0, Ours()->characterCount());
    for (const int top : {0, 7}) {
        // The caret, if shown, is at the text's start, in a letter's cell.
        view.verticalScrollBar()->setValue(top);
        QApplication::processEvents();
        const QImage shown = view.viewport()->grab().toImage();
        const QRgb base = shown.pixel(shown.width() - 1, shown.height() - 1);
        int checked = 0;
        for (int offset = 0; offset < text.size(); ++offset) {
            const QRect rect = Ours()->characterRect(offset).translated(-ourOrigin);
            // Spaces hanging past a row's edge are at the edge, as the
            // caret is there.
            if (!view.viewport()->rect().contains(rect) ||
                rect == Ours()->characterRect(offset - 1).translated(-ourOrigin)) {
                continue;
            }
            ++checked;
            const bool blank = text[offset].isSpace();
            EXPECT_EQ(InkIn(shown, rect.adjusted(1, 1, -1, -1), base) > 0, !blank)
                << "top row " << top << ", offset " << offset << " '"
                << QString(text[offset]).toStdString() << "' at " << rect.x() << ", " << rect.y();
            // The point in the middle of the cell finds the character.
            EXPECT_EQ(Ours()->offsetAtPoint(rect.center() + ourOrigin), offset) << offset;
        }
        EXPECT_GT(checked, 60);
    }
    // Beside the text there is no character.
    EXPECT_EQ(Ours()->offsetAtPoint(ourOrigin + QPoint(view.viewport()->width() - 2, 2)), -1);
    EXPECT_EQ(Ours()->offsetAtPoint(ourOrigin - QPoint(5, 5)), -1);
}

// A screen reader's record of the events, applied to its own copy of the
// text as it would apply them.
struct Listener {
    explicit Listener(PageView& view, const QString& text) : copy(text) {
        view.findChild<PageViewAccessibleEvents*>()->SetEventSinkForTesting(
            [this](QAccessibleEvent& event) { Take(event); });
    }
    void Take(QAccessibleEvent& event) {
        switch (event.type()) {
            case QAccessible::TextInserted: {
                const auto& insert = static_cast<QAccessibleTextInsertEvent&>(event);
                copy.insert(insert.changePosition(), insert.textInserted());
                said.push_back(QStringLiteral("insert %1 \"%2\"")
                                   .arg(insert.changePosition())
                                   .arg(insert.textInserted()));
                break;
            }
            case QAccessible::TextRemoved: {
                const auto& remove = static_cast<QAccessibleTextRemoveEvent&>(event);
                Remove(remove.changePosition(), remove.textRemoved());
                said.push_back(QStringLiteral("remove %1 \"%2\"")
                                   .arg(remove.changePosition())
                                   .arg(remove.textRemoved()));
                break;
            }
            case QAccessible::TextUpdated: {
                const auto& update = static_cast<QAccessibleTextUpdateEvent&>(event);
                Remove(update.changePosition(), update.textRemoved());
                copy.insert(update.changePosition(), update.textInserted());
                said.push_back(QStringLiteral("update %1 \"%2\" \"%3\"")
                                   .arg(update.changePosition())
                                   .arg(update.textRemoved(), update.textInserted()));
                break;
            }
            case QAccessible::TextCaretMoved:
                said.push_back(
                    QStringLiteral("caret %1")
                        .arg(static_cast<QAccessibleTextCursorEvent&>(event).cursorPosition()));
                break;
            case QAccessible::TextSelectionChanged: {
                const auto& selection = static_cast<QAccessibleTextSelectionEvent&>(event);
                said.push_back(QStringLiteral("selection %1-%2")
                                   .arg(selection.selectionStart())
                                   .arg(selection.selectionEnd()));
                break;
            }
            default:
                break;
        }
    }
    // A removal told by its text must remove that text; one told in spaces
    // (the text unknown) only its length.
    void Remove(int position, const QString& removed) {
        const QString there = copy.mid(position, removed.size());
        if (removed.trimmed().isEmpty() && removed != there) {
            EXPECT_EQ(there.size(), removed.size()) << position;
        } else {
            EXPECT_EQ(there.toStdString(), removed.toStdString()) << "removed at " << position;
        }
        copy.remove(position, removed.size());
    }
    std::vector<std::string> Said() {
        std::vector<std::string> out;
        for (const QString& one : said) out.push_back(one.toStdString());
        said.clear();
        return out;
    }

    QString copy;
    std::vector<QString> said;
};

std::vector<std::string> Lines(std::initializer_list<const char*> texts) {
    return {texts.begin(), texts.end()};
}

// Every edit of the store is told with its offset and text, so that a
// screen reader's copy of the text stays the text; edits at the caret are
// told as the characters typed or deleted, with their own text.
TEST_F(PageViewAccessibleTest, EditsOfTheStoreAreTold) {
    Show({"ala ma", "kota", "", "psa"});
    view.SetCaret({1, 2});
    Listener listener(view, Ours()->text(0, Ours()->characterCount()));
    const struct {
        const char* name;
        std::function<void()> edit;
        std::vector<std::string> said;
    } cases[] = {
        {"a key typed", [&] { area.ReplaceLines(1, 1, {"koXta"}); },
         Lines({"insert 9 \"X\"", "caret 7"})},
        {"Backspace",
         [&] {
             area.ReplaceLines(1, 1, {"kota"});
             view.SetCaret({1, 2});
         },
         Lines({"remove 9 \"X\"", "caret 9"})},
        {"Enter",
         [&] {
             area.ReplaceLines(1, 1, {"ko", "ta"});
             view.SetCaret({2, 0});
         },
         Lines({"insert 9 \"\n\"", "caret 7", "caret 10"})},
        {"Backspace at a line's start",
         [&] {
             area.ReplaceLines(1, 2, {"kota"});
             view.SetCaret({1, 2});
         },
         Lines({"remove 9 \"\n\"", "caret 7", "caret 9"})},
        // The caret's line moves down; its offset with it.
        {"a line put in far from the caret", [&] { area.Insert(0, "nowa"); },
         Lines({"insert 0 \"nowa\n\"", "caret 14"})},
        // The empty line below the caret's, one of those kept.
        {"a line taken out below the caret", [&] { area.Delete(3); }, Lines({"remove 17 \"\n\""})},
        {"a line put behind the last", [&] { area.Insert(area.Count(), "koniec"); },
         Lines({"insert 20 \"\nkoniec\""})},
        // Lines not kept: the removed text in spaces.
        {"the last lines taken out", [&] { area.ReplaceLines(3, 2, {}); },
         Lines({"remove 16 \"           \""})},
        {"a repair of every line",
         [&] {
             area.ReplaceLines(0, 3, {"nowa", "ala", "kota"});
         },
         Lines({"update 0 \"                \" \"nowa\nala\nkota\"", "caret 0"})},
        {"a new text",
         [&] {
             area.SetAllLines({"x", "y"});
         },
         Lines({"update 0 \"             \" \"x\ny\""})},
        {"a selection and a caret moved",
         [&] {
             view.SetCaret({1, 1}, true);
             view.SetCaret({0, 1});
         },
         Lines({"selection 0-3", "caret 3", "selection 1-1", "caret 1"})},
    };
    for (const auto& row : cases) {
        row.edit();
        EXPECT_EQ(listener.Said(), row.said) << row.name;
        EXPECT_EQ(listener.copy.toStdString(),
                  Ours()->text(0, Ours()->characterCount()).toStdString())
            << row.name;
    }
}

// Nothing is read while accessibility is off; turned on, the view reads the
// text it tells later edits against.
TEST_F(PageViewAccessibleTest, TurnedOnLater) {
    Show({"ala ma", "kota", "psa"});
    Listener on(view, Ours()->text(0, Ours()->characterCount()));
    // Off: the edit and the caret move are not followed.
    view.findChild<PageViewAccessibleEvents*>()->SetEventSinkForTesting(nullptr);
    area.ReplaceLines(0, 1, {"ala ma kota i psa"});
    view.SetCaret({2, 1});
    Listener listener(view, Ours()->text(0, Ours()->characterCount()));
    area.ReplaceLines(0, 1, {"ala"});
    area.ReplaceLines(2, 1, {"pies"});
    // The first line, not kept, told whole; the caret's, kept, by the
    // characters changed.
    EXPECT_EQ(listener.Said(), Lines({"update 0 \"                 \" \"ala\"", "caret 10",
                                      "update 10 \"sa\" \"ies\"", "caret 9"}));
    EXPECT_EQ(listener.copy.toStdString(), Ours()->text(0, Ours()->characterCount()).toStdString());
}

// Edits by assistive technology are told as the store's edits are.
TEST_F(PageViewAccessibleTest, EditsByAssistiveTechnologyAreTold) {
    Show({"ala ma", "kota"});
    Listener listener(view, Ours()->text(0, Ours()->characterCount()));
    QAccessibleEditableTextInterface* text = Of(&view)->editableTextInterface();
    text->insertText(3, QStringLiteral("ę\nś"));
    text->deleteText(0, 2);
    text->replaceText(4, 9, QStringLiteral("pies"));
    EXPECT_EQ(listener.copy.toStdString(), Ours()->text(0, Ours()->characterCount()).toStdString());
    EXPECT_EQ(Ours()->text(0, Ours()->characterCount()), QStringLiteral("aę\nśpiesota"));
}

// Offsets and places over a million lines, the text never copied whole:
// the units and the cell at the text's end.
TEST_F(PageViewAccessibleTest, AMillionLines) {
    std::vector<std::string> lines(1'000'000, "ala ma kota");
    lines.back() = "koniec tekstu";
    area.SetAllLines(lines);
    view.SetArea(&area);
    view.show();
    QApplication::processEvents();
    const int count = Ours()->characterCount();
    EXPECT_EQ(count, 999'999 * 12 + 13);
    int start = 0;
    int end = 0;
    EXPECT_EQ(Ours()->textAtOffset(count - 3, QAccessible::WordBoundary, &start, &end),
              QStringLiteral("tekstu"));
    EXPECT_EQ(Ours()->textAtOffset(600'000 * 12 + 5, QAccessible::ParagraphBoundary, &start, &end),
              QStringLiteral("ala ma kota"));
    EXPECT_EQ(start, 600'000 * 12);
    // A screen reader shows a piece of the text; the caret stays.
    Ours()->scrollToSubstring(600'000 * 12, 600'000 * 12 + 3);
    EXPECT_EQ(view.TopRow(), 600'000);
    EXPECT_EQ(view.Caret(), (palvero::TextPlace{}));
    Ours()->setCursorPosition(count);
    EXPECT_EQ(view.Caret(), (palvero::TextPlace{999'999, 13}));
    const QRect caret = Ours()->characterRect(count);
    EXPECT_EQ(caret.topLeft(), view.viewport()->mapToGlobal(view.CaretRect().topLeft()));
}

}  // namespace view_accessible
}  // namespace
