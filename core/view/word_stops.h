#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace palvero {

// Where Ctrl+Right and Ctrl+Left stop inside one line of Windows-1250 bytes,
// as the editing area's widget stops: a word is a run of characters that are
// neither spaces nor punctuation, a run of punctuation is a word of its own,
// and spaces are skipped behind a word going right and in front of one going
// left. At a line's end (start) the caret goes on to the next (previous)
// line, which is the caller's part.
std::size_t NextWordStop(std::string_view line, std::size_t pos);
std::size_t PreviousWordStop(std::string_view line, std::size_t pos);

// The bytes a double click selects when it lands at the place between
// characters `pos`: the word that place ends or starts (the one it ends
// first), or else the run of spaces or of punctuation behind it (in front of
// it at the line's end); empty for an empty line.
std::pair<std::size_t, std::size_t> WordAround(std::string_view line, std::size_t pos);

// The word the widget's accessible text reads at the place between
// characters `pos`: a run of punctuation the place starts or is in, else the
// word it is in or starts, else the word or the punctuation it ends; among
// spaces the word in front of them. Nothing (start == end) on an empty line,
// among spaces at the line's start or end, and behind punctuation at the
// line's end. Unlike a double click, punctuation behind the place wins over
// a word in front of it.
std::pair<std::size_t, std::size_t> WordUnitAt(std::string_view line, std::size_t pos);

}  // namespace palvero
