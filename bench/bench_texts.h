#pragma once

#include <string>
#include <vector>

// The texts the benchmarks work on, the same on every run.

// A laid-out text of `count` lines: pages of 8 text lines of 15 to 20
// characters (Windows-1250 words, Polish letters among them), each closed by
// the separator line. No line break follows the last line.
std::vector<std::string> LaidOutLines(int count);

// A text in which every line needs the layout's work: no separators, lines
// of 40 to 60 characters made of words of at most 12.
std::vector<std::string> UnwrappedLines(int count);

// The lines joined by line feeds, with one behind the last: what a Unix tool
// reads as the same text.
std::string JoinWithLineFeeds(const std::vector<std::string>& lines);

// The same texts, made once per size and kept for the whole run.
const std::vector<std::string>& CachedLaidOut(int count);
const std::vector<std::string>& CachedUnwrapped(int count);
