#pragma once

#include <cstdio>
#include <string>

namespace palvero {

// What a text-mode file stream writes for a string: every line feed reaches
// the file as CR LF, whatever precedes it (so "\r\n" becomes "\r\r\n").
std::string TextModeBytes(const std::string& text);

// A file written through a text-mode stream, opened with mode "w" (created,
// or cut to length 0). Each call reports whether it succeeded.
class TextModeFile {
public:
    TextModeFile() = default;
    ~TextModeFile();
    TextModeFile(const TextModeFile&) = delete;
    TextModeFile& operator=(const TextModeFile&) = delete;

    bool Open(const std::string& path);
    bool IsOpen() const { return file_ != nullptr; }
    // Writes the text with every LF as CR LF.
    bool Write(const std::string& text);
    // Pushes what was written to the operating system and the disk.
    bool Flush();
    bool Close();

private:
    std::FILE* file_ = nullptr;
};

}  // namespace palvero
