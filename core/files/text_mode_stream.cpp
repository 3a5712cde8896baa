/*
 * Expands LF to CR LF in memory and writes through a binary stream, so stdio adds no translation
 * of its own.
 */
#include "files/text_mode_stream.h"

#include <unistd.h>

namespace palvero {

std::string TextModeBytes(const std::string& text) {
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') bytes.push_back('\r');
        bytes.push_back(c);
    }
    return bytes;
}

TextModeFile::~TextModeFile() {
    Close();
}

bool TextModeFile::Open(const std::string& path) {
    Close();
    file_ = std::fopen(path.c_str(), "wb");
    return file_ != nullptr;
}

bool TextModeFile::Write(const std::string& text) {
    if (!file_) return false;
    const std::string bytes = TextModeBytes(text);
    return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
}

bool TextModeFile::Flush() {
    if (!file_) return false;
    // fflush goes first, because fsync does not reach bytes still in the stdio buffer.
    return std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
}

bool TextModeFile::Close() {
    if (!file_) return true;
    // Buffered bytes may be written only here, so a late write error shows in this result.
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
}

}  // namespace palvero
