#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace palvero {

// The most bytes a text may have to be loaded into the editing area.
constexpr std::size_t kEditingAreaCapacity = 64u * 1024u * 1024u;

// Splits bytes into lines: CR LF, a lone LF and a lone CR each end a line,
// and a line end at the very end adds no empty line. The result holds all
// lines of the editing area after loading: each file line followed by a line
// break, so a non-empty file gives its lines plus the empty last line.
std::vector<std::string> SplitLoadedText(const std::string& bytes);

// Reads a whole file; throws Error("Cannot open file <path>") when it cannot
// be read and Error("Text exceeds memo capacity") when it is too large.
std::string ReadWholeFile(const std::string& path);

}  // namespace palvero
