#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "files/regular_file_reader.h"

namespace palvero {

// Far more than any user's word list; a larger file is no word list.
inline constexpr std::size_t kWordListCapacity = 16u * 1024u * 1024u;

// Reads the user's word list: a regular file only, never waited on.
ReadOutcome ReadWordList(const std::string& path);

// Appends `line` and a line feed to the file at `path`, made when missing,
// and syncs it (and, for a new file, its folder). A file whose last line has
// no line end gets one first, so the line always stands on its own. Only a
// regular file is written; a line holding a line break is refused. Gives
// false, with errno set and the file as it was (a new one gone again), when
// the line is not safe on the disk.
bool AppendLine(const std::string& path, std::string_view line);

}  // namespace palvero
