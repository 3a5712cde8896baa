#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "text/editing_area.h"

// One table of editing-area cases, run against the in-memory area and the
// window's, so that the two cannot drift apart.
struct EditingAreaCase {
    enum class Op { None, Insert, Add, Delete, Clear, SetSelStart, ReplaceLines };
    const char* name;
    std::string text;  // CR LF line breaks
    int caret;         // placed before the operation
    Op op;
    int index;                       // line index, or offset for SetSelStart
    std::vector<std::string> lines;  // the inserted line(s)
    int count;                       // lines replaced by ReplaceLines
    std::string expectedText;
    int expectedCaret;
    int expectedCount;
};

const std::vector<EditingAreaCase>& EditingAreaCases();

// Names the case in test output instead of dumping its bytes.
inline void PrintTo(const EditingAreaCase& c, std::ostream* os) {
    *os << c.name;
}

// Splits CR LF text into all lines of the editing area.
std::vector<std::string> AllLinesOf(const std::string& text);
std::string TextOf(const palvero::EditingArea& area);

// Puts the case's text and caret into the area, applies the operation and
// checks text, caret, count and the line queries.
void CheckEditingAreaCase(palvero::EditingArea& area, const EditingAreaCase& c);

// Checks LineFromChar and LineIndex against a direct count over the text.
void CheckLineQueries(const palvero::EditingArea& area);
