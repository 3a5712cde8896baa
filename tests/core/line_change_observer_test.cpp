#include "text/line_change_observer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "error.h"
#include "random_edits.h"
#include "text/memory_editing_area.h"

namespace {

using Lines = std::vector<std::string>;

struct Change {
    int first, removed, inserted;
    friend bool operator==(const Change&, const Change&) = default;
};

void PrintTo(const Change& c, std::ostream* os) {
    *os << "(" << c.first << ", " << c.removed << ", " << c.inserted << ")";
}

// Keeps a plain copy of the lines from the changes alone.
class Follower : public palvero::LineChangeObserver {
public:
    explicit Follower(const palvero::MemoryEditingArea& area, std::vector<char>* order = nullptr,
                      char name = ' ')
        : lines(area.AllLines()), order_(order), name_(name) {}

    // The lines about to go are still there, and are the ones the change
    // then names.
    void LinesChanging(const palvero::MemoryEditingArea& area, int first, int removed) override {
        ASSERT_LE(first + removed, area.AllLinesCount());
        for (int i = first; i < first + removed; ++i) {
            ASSERT_EQ(area.Strings(i), lines[static_cast<std::size_t>(i)]);
        }
        changing.push_back({first, removed, -1});
        if (order_ != nullptr) order_->push_back(name_);
    }

    void LinesChanged(const palvero::MemoryEditingArea& area, int first, int removed,
                      int inserted) override {
        changes.push_back({first, removed, inserted});
        ASSERT_LE(first + removed, static_cast<int>(lines.size()));
        lines.erase(lines.begin() + first, lines.begin() + first + removed);
        for (int i = 0; i < inserted; ++i) {
            lines.insert(lines.begin() + first + i, std::string(area.Strings(first + i)));
        }
    }

    Lines lines;
    std::vector<Change> changes;
    // What LinesChanging told, `inserted` left at -1.
    std::vector<Change> changing;

private:
    std::vector<char>* order_;
    char name_;
};

// Each member that changes lines reports exactly the lines it changed, in
// all lines, the uncounted empty last one included.
TEST(LineChangeObserver, ReportsTheChangedLines) {
    using Area = palvero::MemoryEditingArea;
    struct Row {
        const char* name;
        Lines before;
        void (*edit)(Area&);
        Change change;
    };
    const Row rows[] = {
        {"insert in front of a line", {"a", "b"}, [](Area& a) { a.Insert(1, "x"); }, {1, 0, 1}},
        {"insert before the empty last line",
         {"a", ""},
         [](Area& a) { a.Insert(1, "x"); },
         {1, 0, 1}},
        {"insert behind a last line without break",
         {"a"},
         [](Area& a) { a.Insert(1, "x"); },
         {1, 0, 1}},
        {"add to the empty text", {}, [](Area& a) { a.Add("x"); }, {0, 0, 1}},
        {"delete a line", {"a", "b", "c"}, [](Area& a) { a.Delete(1); }, {1, 1, 0}},
        {"delete the last line's characters", {"a", "b"}, [](Area& a) { a.Delete(1); }, {1, 1, 1}},
        {"clear", {"a", "b", ""}, [](Area& a) { a.Clear(); }, {0, 3, 1}},
        {"replace one by two",
         {"a", "b", "c"},
         [](Area& a) {
             a.ReplaceLines(1, 1, Lines{"x", "y"});
         },
         {1, 1, 2}},
        {"replace by none",
         {"a", "b", "c"},
         [](Area& a) { a.ReplaceLines(0, 2, Lines{}); },
         {0, 2, 0}},
        {"replace all by none",
         {"a", "b"},
         [](Area& a) { a.ReplaceLines(0, 2, Lines{}); },
         {0, 2, 1}},
        {"replace all", {"a", "b"}, [](Area& a) { a.ReplaceLines(0, 2, Lines{"x"}); }, {0, 2, 1}},
        {"set all lines",
         {"a"},
         [](Area& a) {
             a.SetAllLines(Lines{"x", "y", ""});
         },
         {0, 1, 3}},
        {"set no lines", {"a", "b"}, [](Area& a) { a.SetAllLines(Lines{}); }, {0, 2, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Area area;
        area.SetAllLines(row.before);
        Follower follower(area);
        area.SetObserver(&follower);
        row.edit(area);
        EXPECT_EQ(follower.changes, std::vector<Change>{row.change});
        EXPECT_EQ(follower.changing,
                  (std::vector<Change>{{row.change.first, row.change.removed, -1}}));
        EXPECT_EQ(follower.lines, area.AllLines());
    }
}

// Thousands of random edits, collections of the area's garbage among them:
// the lines rebuilt from the changes alone are the area's after every edit,
// and what changes no line reports nothing.
TEST(LineChangeObserver, ChangesRebuildTheLines) {
    RandomEdits edits(2024);
    palvero::MemoryEditingArea area;
    Follower follower(area);
    area.SetObserver(&follower);
    for (int step = 0; step < 20000; ++step) {
        const Lines before = follower.lines;
        const std::size_t reported = follower.changes.size();
        edits.Apply(area);
        ASSERT_LE(follower.changes.size(), reported + 1) << "step " << step;
        if (follower.changes.size() == reported) {
            ASSERT_EQ(area.AllLines(), before) << "step " << step;
        }
        ASSERT_EQ(follower.lines, area.AllLines()) << "step " << step;
    }
}

// The recovery copy's own place and the observers added beside it are all
// told of every change, in the order they came; taking one off, or emptying
// the own place, leaves the others told.
TEST(LineChangeObserver, EveryObserverIsToldInOrder) {
    RandomEdits edits(31);
    palvero::MemoryEditingArea area;
    std::vector<char> order;
    Follower own(area, &order, 'o');
    Follower first(area, &order, 'a');
    Follower second(area, &order, 'b');
    area.AddObserver(&first);
    area.SetObserver(&own);
    area.AddObserver(&second);
    area.AddObserver(&first);  // once is enough
    for (int step = 0; step < 2000; ++step) {
        order.clear();
        const std::size_t reported = own.changes.size();
        edits.Apply(area);
        if (own.changes.size() == reported) continue;
        ASSERT_EQ(order, (std::vector<char>{'a', 'o', 'b'})) << "step " << step;
        ASSERT_EQ(first.lines, area.AllLines()) << "step " << step;
        ASSERT_EQ(own.lines, area.AllLines()) << "step " << step;
        ASSERT_EQ(second.lines, area.AllLines()) << "step " << step;
    }
    area.SetObserver(nullptr);
    area.RemoveObserver(&first);
    const std::size_t ownSeen = own.changes.size();
    const std::size_t firstSeen = first.changes.size();
    area.Insert(0, "x");
    EXPECT_EQ(own.changes.size(), ownSeen);
    EXPECT_EQ(first.changes.size(), firstSeen);
    EXPECT_EQ(second.lines, area.AllLines());
    area.RemoveObserver(&second);
}

// An edit refused for a wrong index changes nothing and reports nothing.
TEST(LineChangeObserver, RefusedEditsReportNothing) {
    palvero::MemoryEditingArea area;
    area.SetAllLines(Lines{"a", "b"});
    Follower follower(area);
    area.SetObserver(&follower);
    EXPECT_THROW(area.Delete(2), palvero::Error);
    EXPECT_THROW(area.Insert(3, "x"), palvero::Error);
    EXPECT_THROW(area.ReplaceLines(1, 2, Lines{"x"}), palvero::Error);
    EXPECT_TRUE(follower.changes.empty());
    EXPECT_TRUE(follower.changing.empty());
    area.SetObserver(nullptr);
    area.Insert(0, "x");
    EXPECT_TRUE(follower.changes.empty());
}

// Observers follow the area they were given, not its copies: a copy edited
// (a snapshot, a reference model) tells them nothing, and a text assigned to
// an observed area, which would reach them untold, is refused.
TEST(LineChangeObserver, ACopyOfTheAreaIsNotObserved) {
    palvero::MemoryEditingArea area;
    area.SetAllLines(Lines{"a", "b"});
    Follower own(area);
    Follower added(area);
    area.SetObserver(&own);
    area.AddObserver(&added);
    palvero::MemoryEditingArea copy(area);
    copy.Insert(0, "x");
    palvero::MemoryEditingArea assigned;
    assigned = area;
    assigned.Delete(0);
    EXPECT_TRUE(own.changes.empty());
    EXPECT_TRUE(added.changes.empty());
    EXPECT_THROW(area = copy, std::logic_error);
    EXPECT_EQ(area.AllLines(), (Lines{"a", "b"}));
    area.SetObserver(nullptr);
    area.RemoveObserver(&added);
    area = copy;
    EXPECT_EQ(area.AllLines(), copy.AllLines());
}

}  // namespace
