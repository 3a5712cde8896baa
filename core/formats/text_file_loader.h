#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "files/regular_file_reader.h"
#include "text/line_block.h"

namespace palvero {

// The most bytes a text may have to be loaded into the editing area.
constexpr std::size_t kEditingAreaCapacity = 64u * 1024u * 1024u;

// The most lines a text may have to be loaded: the window's editing area
// spends about 300 bytes on every line, however short, so a file of bare line
// breaks is within the byte limit long before it fits in memory.
constexpr std::size_t kEditingAreaLineCapacity = 2'000'000;

// Splits bytes into lines: CR LF, a lone LF and a lone CR each end a line,
// and a line end at the very end adds no counted line. The result holds all
// lines of the editing area after loading, the text exactly as in the file:
// a file ending with a line end gives its lines plus the uncounted empty
// last line; one without gives its lines only, the last one unended.
LineBlock SplitLoadedText(const std::string& bytes);

// Reads a text file whole for the editing area: a file that is not a regular
// file or cannot be read is CannotOpen, one of more than kEditingAreaCapacity
// bytes or kEditingAreaLineCapacity lines (counted as SplitLoadedText
// counts them) is TooLarge, both found before any line is made.
ReadOutcome ReadTextFile(const std::string& path);

}  // namespace palvero
