#pragma once

#include <random>
#include <string>
#include <vector>

#include "text/memory_editing_area.h"

// Random edits through every member that changes an area's lines (and a few
// that do not), with lines of any byte but CR and LF, as texts hold them.
class RandomEdits {
public:
    explicit RandomEdits(unsigned seed) : random_(seed) {}

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // One of `lines`: the edits of laid-out texts draw their lines from a
    // few that matter to the layout.
    const std::string& Choose(const std::vector<std::string>& lines) {
        return lines[static_cast<std::size_t>(Pick(0, static_cast<int>(lines.size()) - 1))];
    }

    std::string Line() {
        std::string line(static_cast<std::size_t>(Pick(0, Pick(0, 1) == 0 ? 3 : 40)), ' ');
        for (char& c : line) {
            do {
                c = static_cast<char>(Pick(0, 255));
            } while (c == '\r' || c == '\n');
        }
        return line;
    }

    std::vector<std::string> Lines(int low, int high) {
        std::vector<std::string> lines(static_cast<std::size_t>(Pick(low, high)));
        for (std::string& line : lines) line = Line();
        return lines;
    }

    // One edit; mostly the small ones that typing makes, now and then one of
    // the whole text.
    void Apply(palvero::MemoryEditingArea& area) {
        const int all = area.AllLinesCount();
        const int choice = Pick(0, 99);
        if (choice < 30) {
            area.Insert(Pick(0, area.Count()), Line());
        } else if (choice < 50) {
            if (area.Count() > 0) area.Delete(Pick(0, area.Count() - 1));
        } else if (choice < 85) {
            const int first = Pick(0, all - 1);
            const int count = Pick(0, std::min(3, all - first));
            // At least one line must be left.
            const int low = count == all ? 1 : 0;
            area.ReplaceLines(first, count, Lines(low, 3));
        } else if (choice < 90) {
            area.SetSelStart(Pick(0, area.TextLength()));
        } else if (choice < 95) {
            area.SetCheckedPrefix(Pick(0, all));
        } else if (choice < 97) {
            area.SetAllLines(Lines(0, 30));
        } else if (choice < 98) {
            area.Clear();
        } else {
            area.ReplaceLines(0, all, Lines(1, 30));
        }
    }

private:
    std::mt19937 random_;
};
