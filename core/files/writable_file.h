#pragma once

#include <string>
#include <string_view>

#include "files/resolved_path.h"
#include "files/unique_fd.h"

namespace palvero {

// A regular file open for writing, and where it is.
struct WritableFile {
    UniqueFd fd;
    ResolvedPath where;
    bool created = false;  // made by this open: its folder needs a sync
};

// Opens the regular file at `path` with `access` (O_WRONLY or O_RDWR, with
// O_APPEND if wanted), making it (0666 less the umask) when it is missing.
// Nothing but a regular file is opened, and nothing is waited on: a FIFO, a
// socket, a device or a folder at the path is refused, and so is a loop of
// links. Gives false with errno set when the file cannot be had.
bool OpenWritableFile(const std::string& path, int access, WritableFile& file);

// Writes every byte at the file position; false with errno when not. A write
// of nothing is a full disk that did not say so (ENOSPC).
bool WriteAll(int fd, std::string_view bytes);

}  // namespace palvero
