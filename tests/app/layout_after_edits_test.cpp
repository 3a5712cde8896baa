// The layout pass skips the lines its last run found in order. In the window
// the operator's own edits (typing on any page, Enter, Backspace, undo, redo,
// paste) must reach that note as the program's do.
#include <random>

#include "../core/layout_reference.h"
#include "app_fixture.h"
#include "page_lines.h"
#include "pages/page_layout.h"

namespace {

using page_lines::Lines;
using page_lines::S;

class LayoutAfterEdits : public AppFixture {};

TEST_F(LayoutAfterEdits, PassGivesWhatAWholePassGivesAfterOperatorEdits) {
    Document().SetCurrentFileName(QStringLiteral("00001.txt"));
    Lines text;
    // With i running from 0 to 29, the lines at 8, 17 and 26 are S and the others are numbered
    // text.
    for (int i = 0; i < 30; ++i) text.push_back(i % 9 == 8 ? S : "line " + std::to_string(i));
    Area().SetAllLines(text);
    Document().LayoutPages();

    // The seed is fixed, so a failing step named by the trace comes back when the test is run
    // again.
    std::mt19937 random(11);
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    PageView* memo = TextEdit();
    for (int step = 0; step < 250; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // One is taken off for each break between lines, 29 for the first 30 lines, so that the
        // picked places run from the start of the text to its end as the editor counts them.
        const int length = Area().Store().TextLength() - (Area().AllLinesCount() - 1);
        memo->SetCaret(EditorPlace(pick(0, length)));
        // Both 5 and 6 fall to the default, so typing is twice as likely as each other edit.
        switch (pick(0, 6)) {
            case 0:
                Type(memo, QStringLiteral("\r"));
                break;
            case 1:
                Type(memo, QStringLiteral("\b"));
                break;
            case 2:
                memo->undoStep();
                break;
            case 3:
                memo->redoStep();
                break;
            case 4:
                memo->ReplaceAsOneStep(memo->Caret(), memo->Caret(),
                                       QStringLiteral("wklejony tekst dłuższy niż wiersz\n--"));
                break;
            default:
                Type(memo, QStringLiteral("abc de"));
                break;
        }
        ExpectViewInStep();

        // A new area has no earlier run behind it. Its lines and caret must be copied before the
        // pass below changes the window's own.
        palvero::MemoryEditingArea whole;
        whole.SetAllLines(Area().Store().AllLines());
        whole.SetSelStart(Area().SelStart());
        Document().LayoutPages();
        reference::LayoutPages(whole);
        ASSERT_EQ(Area().Store().AllLines(), whole.AllLines());
        ASSERT_EQ(Area().SelStart(), whole.SelStart());
        ExpectViewInStep();
    }
}

}  // namespace
