// Inputs on which the differential fuzz target once found the window's
// editing area apart from the in-memory one, kept as plain tests so that the
// ordinary build runs them too.
#include <QToolButton>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "pages/page_layout.h"
#include "text/memory_editing_area.h"
#include "text_conversion.h"

namespace {

using Lines = std::vector<std::string>;
using Differential = AppFixture;

void ExpectSameArea(WindowEditingArea& window, const palvero::MemoryEditingArea& memory) {
    EXPECT_EQ(window.Store().AllLines(), memory.AllLines());
    EXPECT_EQ(window.SelStart(), memory.SelStart());
    ExpectViewInStep();
}

// The operator pastes a text of a few dozen lines and repairs it: the
// repair moves the caret while its edit is still open, which the widget
// could not lay out.
TEST_F(Differential, RepairAfterPastingManyLines) {
    Document().SetCurrentFileName(QStringLiteral("00012.txt"));
    for (int breaks : {37, 45, 51, 63}) {
        SCOPED_TRACE(breaks);
        Area().SetAllLines({});
        const std::string pasted =
            "QM" + std::string(static_cast<std::size_t>(breaks), '\r') + "bj";
        const palvero::TextPlace caret = TextEdit()->Caret();
        TextEdit()->ReplaceAsOneStep(caret, caret, FromWindows1250(pasted));

        palvero::MemoryEditingArea expected;
        expected.SetAllLines(Area().Store().AllLines());
        bool inProgress = false;
        palvero::RepairFormatting(expected, inProgress);

        ToolButton("repairLayoutButton")->click();
        ExpectSameArea(Area(), expected);
    }
}

// Lines put in behind the last line, a range that the in-memory area takes:
// the window's document lost the last line's text instead.
TEST_F(Differential, ReplaceLinesBehindTheLastLine) {
    const Lines start[] = {{"\xFF"}, {"ab", "cd"}, {"ab", ""}};
    for (const Lines& lines : start) {
        WindowEditingArea& window = Area();
        palvero::MemoryEditingArea memory;
        window.SetAllLines(lines);
        memory.SetAllLines(lines);
        const int all = memory.AllLinesCount();
        window.ReplaceLines(all, 0, {"x", ""});
        memory.ReplaceLines(all, 0, {"x", ""});
        ExpectSameArea(window, memory);
    }
}

}  // namespace
