#pragma once

#include <cstddef>
#include <limits>
#include <string>

#include "files/file_identity.h"

namespace palvero {

enum class ReadFailure {
    None,
    CannotOpen,  // missing, unreadable, or not a regular file
    TooLarge,    // more bytes or lines than allowed
};

struct ReadOutcome {
    std::string bytes;
    ReadFailure failure = ReadFailure::None;
    int error = 0;  // errno, for CannotOpen
    // The file read, from the descriptor it was read through, taken before
    // the first byte: a file written meanwhile differs from it afterwards.
    FileIdentity identity;
    bool ok() const { return failure == ReadFailure::None; }
};

// Lines as the editing area counts them: CR LF, a lone LF and a lone CR
// each end one, and an empty rest behind the last line end is no line.
class LineCounter {
public:
    void Add(const char* bytes, std::size_t size);
    std::size_t Lines() const { return ends_ + (lastIsEnd_ ? 0 : 1); }
    std::size_t Ends() const { return ends_; }

private:
    std::size_t ends_ = 0;
    bool lastIsCr_ = false;
    bool lastIsEnd_ = true;  // nothing yet: no line
};

inline constexpr std::size_t kNoLineLimit = std::numeric_limits<std::size_t>::max();

// Reads a regular file whole. Anything else (a FIFO, a socket, a device, a
// folder) is CannotOpen at once, never waited on. A file of more than
// `maxBytes` bytes or `maxLines` lines is TooLarge, found while reading,
// before anything is made of its bytes.
ReadOutcome ReadRegularFile(const std::string& path, std::size_t maxBytes,
                            std::size_t maxLines = kNoLineLimit);

}  // namespace palvero
