/*
 * Opens a regular file for writing, creating it when absent, and writes whole buffers to a
 * descriptor. The path is first resolved to a held folder and a name; the open then works relative
 * to that folder, and the descriptor's own type is checked afterwards.
 */
#include "files/writable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace palvero {

bool OpenWritableFile(const std::string& path, int access, WritableFile& file) {
    file = WritableFile();
    file.where = ResolvePath(path);
    if (file.where.error != 0) {
        errno = file.where.error;
        return false;
    }
    const int folder = file.where.folder.Get();
    const char* name = file.where.name.c_str();
    if (file.where.exists && !S_ISREG(file.where.status.st_mode)) {
        errno = S_ISDIR(file.where.status.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    // Made here, or found; either may lose a race with another process.
    // O_NONBLOCK: the open of a FIFO must not wait for a reader.
    const int flags = access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // O_EXCL tells a file made here from one found. EEXIST leads to a plain open; ENOENT from that
    // means the name vanished in between, so the next round tries creating again.
    for (int attempt = 0; attempt < 10 && !file.fd.Valid(); ++attempt) {
        file.fd.Reset(::openat(folder, name, flags | O_CREAT | O_EXCL, 0666));
        file.created = file.fd.Valid();
        if (file.created || errno != EEXIST) break;
        // A link put at the name since it was resolved fails here instead of being followed.
        file.fd.Reset(::openat(folder, name, flags | O_NOFOLLOW));
        if (!file.fd.Valid() && errno != ENOENT) break;
    }
    if (!file.fd.Valid()) return false;
    struct stat status {};
    if (::fstat(file.fd.Get(), &status) != 0) return false;
    if (!S_ISREG(status.st_mode)) {
        file.fd.Reset();
        errno = EINVAL;
        return false;
    }
    const int now = ::fcntl(file.fd.Get(), F_GETFL);
    if (now < 0 || ::fcntl(file.fd.Get(), F_SETFL, now & ~O_NONBLOCK) != 0) return false;
    return true;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            if (wrote == 0) errno = ENOSPC;
            return false;
        }
        // After 3 of 10 bytes are written, the loop continues with the other 7.
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

}  // namespace palvero
