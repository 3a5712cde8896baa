#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace palvero {

// Minimum widths of the zero-filled numbers of a set.
inline constexpr std::size_t kSetNumberWidth = 5;
inline constexpr std::size_t kSetTextNumberWidth = 5;
inline constexpr std::size_t kSetPageCountWidth = 3;

// The display system shows the first title line 20 characters wide and every
// later one only 19.
inline constexpr std::size_t kFirstTitleLineLimit = 20;
inline constexpr std::size_t kTitleLineLimit = 19;

// The folder of set files, relative to the current directory. The program
// never creates it.
inline constexpr char kSetFolder[] = "Zestawy";

// The line end the set window writes. The text-mode stream makes every line
// feed CR LF, so the file holds CR CR LF, which the display system expects.
inline constexpr char kSetLineEnd[] = "\r\n";

// The last line of a set file, with no line end after it.
inline constexpr char kEntryBlockEnd[] = "</Z>";

// The title broken into lines with CR LF: each line but the last ends with
// the space it was broken after. A line with no space among its first
// line-limit characters is broken hard at the limit.
std::string WrapSetTitle(const std::string& title);

// A set number holding a path separator would put the file outside the set
// folder.
bool SetNumberHasPathSeparator(const std::string& setNumber);

// "Zestawy/<number>.txt", joined with this platform's separator.
std::string SetFilePathFor(const std::string& setNumber);

// Whether a file (not a folder) is at the path, as the overwrite question
// needs it.
bool SetFileExists(const std::string& path);

// "<T>", the title lines, "</T>" and "<Z>", each with the window's line end.
std::string SetTitleBlock(const std::string& wrappedTitle);

// One entry: text number zero-filled to 5, ";", page count zero-filled to 3,
// ";", line end. Nothing is checked or cut.
std::string SetEntry(const std::string& textNumber, const std::string& pageCount);

// The set file while it is open, written as a text-mode stream does (every LF
// as CR LF). It keeps no buffer of its own: each Append reaches the disk
// before it returns, so a crash loses nothing already added, and an Append
// that cannot be written whole is cut off again, so the file never ends in
// half a line. The destructor closes the file as it stands.
class SetFileStream {
public:
    SetFileStream() = default;
    ~SetFileStream();
    SetFileStream(const SetFileStream&) = delete;
    SetFileStream& operator=(const SetFileStream&) = delete;

    // Creates the file or empties an existing one (mode "w"); a new file's
    // folder is synced before it returns. Only a regular file is opened:
    // anything else at the path is refused (errno set), never waited on.
    bool Open(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }
    // Writes the text translated and syncs it; on failure the file is cut back
    // to its length before the call and stays open.
    bool Append(const std::string& text);
    bool Close();

private:
    int fd_ = -1;
    off_t length_ = 0;
};

}  // namespace palvero
