#include "files/regular_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/unique_fd.h"

namespace palvero {

namespace {

// Read in pieces of this size, so that a file over the line limit is
// refused after counting little more than the allowed lines.
constexpr std::size_t kPiece = 1 << 20;

ReadOutcome Failure(ReadFailure failure, int error) {
    ReadOutcome outcome;
    outcome.failure = failure;
    outcome.error = error;
    return outcome;
}

}  // namespace

void LineCounter::Add(const char* bytes, std::size_t size) {
    if (size == 0) return;
    // Every CR ends a line, and every LF but the one of a CR LF.
    const char* end = bytes + size;
    for (const char* at = bytes; (at = static_cast<const char*>(std::memchr(at, '\r', end - at)));
         ++at) {
        ++ends_;
    }
    for (const char* at = bytes; (at = static_cast<const char*>(std::memchr(at, '\n', end - at)));
         ++at) {
        if (!(at == bytes ? lastIsCr_ : at[-1] == '\r')) ++ends_;
    }
    const char last = bytes[size - 1];
    lastIsCr_ = last == '\r';
    lastIsEnd_ = last == '\r' || last == '\n';
}

ReadOutcome ReadRegularFile(const std::string& path, std::size_t maxBytes, std::size_t maxLines) {
    if (path.find('\0') != std::string::npos) return Failure(ReadFailure::CannotOpen, EINVAL);
    // Without O_NONBLOCK the open of a FIFO waits for a writer.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.Valid()) return Failure(ReadFailure::CannotOpen, errno);
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0) return Failure(ReadFailure::CannotOpen, errno);
    if (!S_ISREG(status.st_mode)) {
        return Failure(ReadFailure::CannotOpen, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    }
    if (static_cast<std::size_t>(status.st_size) > maxBytes) {
        return Failure(ReadFailure::TooLarge, EFBIG);
    }

    ReadOutcome outcome;
    outcome.identity = IdentityOf(status);
    std::string& bytes = outcome.bytes;
    // One byte more than the size said, so that the end is seen in one read
    // and a file grown meanwhile is noticed.
    bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(status.st_size), maxBytes) + 1);
    std::size_t length = 0;
    LineCounter lines;
    for (;;) {
        if (length == bytes.size()) {
            if (length > maxBytes) return Failure(ReadFailure::TooLarge, EFBIG);
            bytes.resize(std::min(std::max<std::size_t>(length * 2, 1 << 16), maxBytes + 1));
        }
        const ssize_t got =
            ::read(fd.Get(), bytes.data() + length, std::min(bytes.size() - length, kPiece));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Failure(ReadFailure::CannotOpen, errno);
        if (got == 0) break;
        lines.Add(bytes.data() + length, static_cast<std::size_t>(got));
        length += static_cast<std::size_t>(got);
        if (length > maxBytes || lines.Ends() > maxLines) {
            return Failure(ReadFailure::TooLarge, EFBIG);
        }
    }
    if (lines.Lines() > maxLines) return Failure(ReadFailure::TooLarge, EFBIG);
    bytes.resize(length);
    return outcome;
}

}  // namespace palvero
