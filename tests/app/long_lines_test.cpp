// Long lines in the window's view: rows break at the view's width, at
// spaces as in any text (a line too long for that breaks anywhere, the
// others keep their breaks), nothing scrolls sideways, and the scroll range
// follows the rows as a line grows and as lines come and go.
#include <QApplication>
#include <QScrollBar>

#include "app_fixture.h"
#include "view/text_rows.h"

namespace {

using Lines = std::vector<std::string>;

class LongLines : public AppFixture {
protected:
    // The rows of `line`, each as its bytes.
    static std::vector<std::string> RowsOf(int line) {
        palvero::TextRows& rows = *TextEdit()->Rows();
        std::vector<std::string> shown;
        for (std::int64_t row = rows.FirstRowOf(line); row < rows.TotalRows(); ++row) {
            const palvero::RowSpan span = rows.RowAt(row);
            if (span.line != line) break;
            shown.emplace_back(Area().Strings(line).substr(span.start, span.end - span.start));
        }
        return shown;
    }
};

TEST_F(LongLines, RowsBreakAtTheViewWidthAndTheScrollRangeFollows) {
    PageView* view = TextEdit();
    Document().SetCurrentFileName(QStringLiteral("00001.txt"));
    Area().SetAllLines({"ala"});
    QApplication::processEvents();
    const int shortRange = view->verticalScrollBar()->maximum();

    std::string words;
    while (words.size() < 300) words += "ala ma kota ";
    Area().SetAllLines({std::string(3000, 'a'), words});
    Area().ShowLineAtTop(0);
    QApplication::processEvents();
    const std::vector<std::string> rows = RowsOf(0);
    EXPECT_GT(rows.size(), 10u);
    for (const std::string& row : rows) {
        EXPECT_LE(static_cast<int>(row.size()), view->CellsPerRow());
    }
    const int longRange = view->verticalScrollBar()->maximum();
    EXPECT_GT(longRange, shortRange);
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);

    // A line too long for breaking at spaces leaves the other lines their
    // breaks at spaces (the widget broke every row anywhere then).
    const std::vector<std::string> wordRows = RowsOf(1);
    ASSERT_GT(wordRows.size(), 2u);
    for (std::size_t i = 0; i + 1 < wordRows.size(); ++i) {
        EXPECT_EQ(wordRows[i].back(), ' ') << wordRows[i];
    }

    // The line grows, as a paste at its end makes it.
    const palvero::TextPlace end{0, 3000};
    view->ReplaceAsOneStep(end, end, QString(500, u'b'));
    Area().ShowLineAtTop(0);
    QApplication::processEvents();
    EXPECT_GT(RowsOf(0).size(), rows.size());
    EXPECT_GT(view->verticalScrollBar()->maximum(), longRange);
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);

    Area().SetAllLines({"ala"});
    QApplication::processEvents();
    EXPECT_EQ(view->verticalScrollBar()->maximum(), shortRange);
}

}  // namespace
