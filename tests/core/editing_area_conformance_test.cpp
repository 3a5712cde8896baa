#include <gtest/gtest.h>

#include "editing_area_cases.h"
#include "error.h"
#include "memory_editing_area.h"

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

}  // namespace
