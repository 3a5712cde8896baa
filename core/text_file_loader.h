#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "line_block.h"

namespace palvero {

// The most bytes a text may have to be loaded into the editing area.
constexpr std::size_t kEditingAreaCapacity = 64u * 1024u * 1024u;

// Splits bytes into lines: CR LF, a lone LF and a lone CR each end a line,
// and a line end at the very end adds no counted line. The result holds all
// lines of the editing area after loading, the text exactly as in the file:
// a file ending with a line end gives its lines plus the uncounted empty
// last line; one without gives its lines only, the last one unended.
LineBlock SplitLoadedText(const std::string& bytes);

// Reads a whole file; throws Error("Cannot open file <path>") when it cannot
// be read and Error("Text exceeds memo capacity") when it is too large.
std::string ReadWholeFile(const std::string& path);

}  // namespace palvero
