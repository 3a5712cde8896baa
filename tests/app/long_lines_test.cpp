// A line too long for breaking rows at spaces makes the editing area break
// its rows anywhere, from before the widget lays the line out until the next
// text is loaded.
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include "app_fixture.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kLong(kLongestWordWrappedLine + 1, 'a');
const std::string kLongest(kLongestWordWrappedLine, 'a');

class LongLines : public AppFixture {
protected:
    static bool RowsBreakAnywhere() {
        return TextEdit()->wordWrapMode() == QTextOption::WrapAnywhere;
    }
};

TEST_F(LongLines, ProgramEditsSwitchBeforeTheWidgetSeesTheLine) {
    struct Case {
        const char* name;
        std::function<void(WindowEditingArea&)> edit;
        bool anywhere;
    };
    const std::vector<Case> cases = {
        {"LoadShortLines",
         [](auto& a) {
             a.SetAllLines({"ala", kLongest});
         },
         false},
        {"LoadALongLine",
         [](auto& a) {
             a.SetAllLines({"ala", kLong, ""});
         },
         true},
        {"InsertALongLine", [](auto& a) { a.Insert(1, kLong); }, true},
        {"ReplaceByALongLine", [](auto& a) { a.ReplaceLines(0, 1, {kLong}); }, true},
        {"InsertAShortLine", [](auto& a) { a.Insert(1, "kot"); }, false},
        {"ClearALongLine",
         [](auto& a) {
             a.Insert(1, kLong);
             a.Clear();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Area().SetAllLines({"ala", "ma"});
        ASSERT_FALSE(RowsBreakAnywhere());
        c.edit(Area());
        EXPECT_EQ(RowsBreakAnywhere(), c.anywhere);
        ExpectMirrorInStep();
    }
}

// Wrapping the long line away gives the rows back their breaks at spaces;
// undo, an edit the operator makes, brings both back.
TEST_F(LongLines, LastLongLineGoneBreaksAtSpacesAgain) {
    Document().SetCurrentFileName(QStringLiteral("00001.txt"));
    const Lines withLongLine = {"   Tekst nr 00001", std::string(5000, 'x') + " y"};
    Area().SetAllLines(withLongLine);
    ASSERT_TRUE(RowsBreakAnywhere());
    // A key on the last page wraps the long line into lines of 20.
    TextEdit()->moveCursor(QTextCursor::End);
    Type(TextEdit(), QStringLiteral("z"));
    ASSERT_GT(Area().Count(), 200);
    EXPECT_FALSE(RowsBreakAnywhere());
    TextEdit()->undoStep();
    EXPECT_EQ(Area().Store().AllLines(), withLongLine);
    EXPECT_TRUE(RowsBreakAnywhere());
    ExpectMirrorInStep();
    Area().Delete(1);
    EXPECT_FALSE(RowsBreakAnywhere());
}

// A paste reaches the editing area through the document, which tells of the
// change before the widget lays the line out.
TEST_F(LongLines, PastingALongRunSwitchesBeforeTheLineIsLaidOut) {
    struct Case {
        const char* name;
        QString pasted;
        bool anywhere;
    };
    const std::vector<Case> cases = {
        {"ShortRuns", QString(3000, u'b') + u'\n' + QString(3000, u'c'), false},
        {"ALongRun", QString(20000, u'b'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Area().SetAllLines({"ala", "ma"});
        TextEdit()->moveCursor(QTextCursor::End);
        QApplication::clipboard()->setText(c.pasted);
        TextEdit()->paste();
        // The widget lays out the line as the paste lands, with the rows it
        // breaks then; a later switch would leave that layout behind.
        const QTextBlock landed = TextEdit()->textCursor().block();
        EXPECT_EQ(landed.layout()->textOption().wrapMode() == QTextOption::WrapAnywhere,
                  c.anywhere);
        EXPECT_EQ(RowsBreakAnywhere(), c.anywhere);
        EXPECT_EQ(Area().Count(), c.anywhere ? 2 : 3);
        ExpectMirrorInStep();
    }
}

}  // namespace

// The area lays rows out itself (see RowLayout): rows still break at the
// view's width, nothing scrolls sideways, and the scroll range follows the
// rows as a line grows by typing and as lines come and go.
TEST_F(LongLines, RowsBreakAtTheViewWidthAndTheScrollRangeFollows) {
    QPlainTextEdit* memo = TextEdit();
    QTextDocument* document = memo->document();
    Document().SetCurrentFileName(QStringLiteral("00001.txt"));
    Area().SetAllLines({"ala"});
    QApplication::processEvents();
    const int shortRange = memo->verticalScrollBar()->maximum();

    Area().SetAllLines({std::string(3000, 'a')});
    QApplication::processEvents();
    const QTextBlock block = document->firstBlock();
    document->documentLayout()->blockBoundingRect(block);
    const int rows = block.layout()->lineCount();
    EXPECT_GT(rows, 10);
    for (int i = 0; i < rows; ++i) {
        EXPECT_LE(block.layout()->lineAt(i).naturalTextWidth(), memo->viewport()->width());
    }
    EXPECT_EQ(document->lineCount(), rows);
    const int longRange = memo->verticalScrollBar()->maximum();
    EXPECT_GT(longRange, shortRange);
    EXPECT_EQ(memo->horizontalScrollBar()->maximum(), 0);

    // An edit inside the one block, as a paste at the line's end makes.
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    end.insertText(QString(500, u'b'));
    QApplication::processEvents();
    document->documentLayout()->blockBoundingRect(document->firstBlock());
    EXPECT_GT(document->firstBlock().layout()->lineCount(), rows);
    EXPECT_EQ(document->lineCount(), document->firstBlock().layout()->lineCount());
    EXPECT_GT(memo->verticalScrollBar()->maximum(), longRange);
    EXPECT_EQ(memo->horizontalScrollBar()->maximum(), 0);

    Area().SetAllLines({"ala", "ma"});
    QApplication::processEvents();
    EXPECT_EQ(memo->verticalScrollBar()->maximum(), shortRange);
}
