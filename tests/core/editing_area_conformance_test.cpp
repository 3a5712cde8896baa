#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editing_area_cases.h"
#include "error.h"
#include "text/memory_editing_area.h"

namespace {

class MemoryEditingAreaConformance : public ::testing::TestWithParam<EditingAreaCase> {};

TEST_P(MemoryEditingAreaConformance, Case) {
    palvero::MemoryEditingArea area;
    CheckEditingAreaCase(area, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, MemoryEditingAreaConformance,
                         ::testing::ValuesIn(EditingAreaCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryEditingArea, IndexErrorsChangeNothing) {
    palvero::MemoryEditingArea area;
    area.SetAllLines(AllLinesOf("a\r\nb\r\n"));
    EXPECT_THROW(area.Delete(2), palvero::Error);
    EXPECT_THROW(area.Insert(3, "x"), palvero::Error);
    EXPECT_THROW(area.Strings(3), palvero::Error);
    EXPECT_EQ(area.Text(), "a\r\nb\r\n");
}

// The area keeps its lines back to back in one buffer and collects the
// garbage edits leave behind once the buffer is full. A long run of edits,
// checked against plain strings, goes through many collections and growths.
TEST(MemoryEditingArea, ManyEditsKeepEveryLine) {
    std::mt19937 random(4711);
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const auto line = [&] {
        std::string s(static_cast<std::size_t>(pick(0, 30)), ' ');
        for (char& c : s) c = static_cast<char>(pick(0, 255));  // NUL and high bytes too
        return s;
    };
    std::vector<std::string> model = {"first", "", "\xA5\xB9 second"};
    palvero::MemoryEditingArea area;
    area.SetAllLines(model);
    for (int step = 0; step < 20000; ++step) {
        const int all = static_cast<int>(model.size());
        switch (pick(0, 3)) {
            case 0: {  // a key: one line replaced, as typing does
                const int i = pick(0, all - 1);
                model[static_cast<std::size_t>(i)] = line();
                area.ReplaceLines(i, 1, {model[static_cast<std::size_t>(i)]});
                break;
            }
            case 1: {  // a line inserted where a line exists
                const int i = pick(0, all - 1);
                model.insert(model.begin() + i, line());
                area.Insert(i, model[static_cast<std::size_t>(i)]);
                break;
            }
            case 2: {  // a line deleted that a line break follows
                if (all < 2) break;
                const int i = pick(0, all - 2);
                model.erase(model.begin() + i);
                area.Delete(i);
                break;
            }
            default: {  // a range replaced by more or fewer lines
                const int first = pick(0, all - 1);
                const int count = pick(0, std::min(4, all - first));
                std::vector<std::string> lines(
                    static_cast<std::size_t>(pick(count == all ? 1 : 0, 5)));
                for (std::string& s : lines) s = line();
                model.erase(model.begin() + first, model.begin() + first + count);
                model.insert(model.begin() + first, lines.begin(), lines.end());
                area.ReplaceLines(first, count, lines);
                break;
            }
        }
        if (step % 97 == 0) {
            ASSERT_EQ(area.AllLines(), model) << "step " << step;
        }
    }
    EXPECT_EQ(area.AllLines(), model);
    palvero::MemoryEditingArea copy;
    copy.SetAllLines(area.AllLinesBlock());
    EXPECT_EQ(copy.Text(), area.Text());
}

TEST(LineBlock, ReadsLikeTheLinesItWasMadeOf) {
    const std::vector<std::string> lines = {"", "ab", std::string("\0c", 2), "", "d"};
    palvero::LineBlock block(lines);
    EXPECT_EQ(block.ToStrings(), lines);
    EXPECT_EQ(std::vector<std::string>(block.begin() + 1, block.end() - 1),
              std::vector<std::string>(lines.begin() + 1, lines.end() - 1));
    EXPECT_TRUE(palvero::LineBlock{}.empty());
    // A block's own line added again, while growing moves its bytes.
    palvero::LineBlock grown{"a line of its own"};
    std::vector<std::string> expected = {"a line of its own"};
    for (std::size_t i = 0; i < 300; ++i) {
        grown.push_back(grown[i / 2]);
        expected.push_back(expected[i / 2]);
    }
    EXPECT_EQ(grown.ToStrings(), expected);
    block.resize(2);
    EXPECT_EQ(block.ToStrings(), (std::vector<std::string>{"", "ab"}));
    EXPECT_EQ(block.ByteCount(), 2u);
}

}  // namespace
