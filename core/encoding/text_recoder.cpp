/*
 * Opens one iconv descriptor per object and runs each text through it whole. Every conversion
 * starts by resetting the descriptor, so one that failed midway leaves no shift state to the next.
 * Since that state lives in the descriptor, two threads must not convert with one object at once.
 */
#include "encoding/text_recoder.h"

#include <cerrno>

namespace palvero {
namespace {

// Dictionaries name the Windows code pages "microsoft-cp125x", which iconv
// calls "CP125x".
std::string IconvName(const std::string& name) {
    const std::string prefix = "microsoft-";
    if (name.compare(0, prefix.size(), prefix) == 0) return name.substr(prefix.size());
    return name;
}

}  // namespace

TextRecoder::TextRecoder(const std::string& from, const std::string& to)
    : handle_(iconv_open(IconvName(to).c_str(), IconvName(from).c_str())) {}

TextRecoder::~TextRecoder() {
    if (Valid()) iconv_close(handle_);
}

std::optional<std::string> TextRecoder::Convert(std::string_view text) {
    if (!Valid()) return std::nullopt;
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    // Room for four bytes per input byte; the extra 8 give even an empty text space for the flush.
    std::string out(text.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(handle_, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
            if (errno != E2BIG) return std::nullopt;
            // iconv has already moved `in` past what it converted, so the loop resumes there.
            // `outPtr` is rebuilt because resize may move the buffer.
            const std::size_t used = out.size() - outLeft;
            out.resize(out.size() * 2);
            outPtr = out.data() + used;
            outLeft = out.size() - used;
        }
    }
    // Flush any shift state the target keeps.
    if (iconv(handle_, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
        return std::nullopt;
    }
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace palvero
