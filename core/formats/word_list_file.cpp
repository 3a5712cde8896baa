/*
 * Reads a word list under a size limit and appends single lines to it, syncing each append and
 * cutting the file back to its old size when the write or sync fails.
 */
#include "formats/word_list_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/writable_file.h"

namespace palvero {

ReadOutcome ReadWordList(const std::string& path) {
    return ReadRegularFile(path, kWordListCapacity);
}

bool AppendLine(const std::string& path, std::string_view line) {
    // Checked before the open, so a refused line never creates the file.
    if (line.find_first_of("\r\n") != std::string_view::npos) {
        errno = EINVAL;
        return false;
    }
    // Read and write: the last byte tells whether a line end is missing.
    WritableFile file;
    if (!OpenWritableFile(path, O_RDWR | O_APPEND, file)) return false;
    const int fd = file.fd.Get();
    struct stat status {};
    if (::fstat(fd, &status) != 0) return false;
    std::string bytes;
    if (status.st_size > 0) {
        char last = '\n';
        if (::pread(fd, &last, 1, status.st_size - 1) != 1) return false;
        // Adding "b" to a file that ends in "a" writes "\nb\n"; an empty file gets just "b\n".
        if (last != '\n') bytes += '\n';
    }
    bytes += line;
    bytes += '\n';
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) {
        // The cut and its sync can overwrite errno, so the first failure's value is kept for the
        // caller.
        const int error = errno;
        // No half line is left for the next start to read.
        if (::ftruncate(fd, status.st_size) == 0) ::fsync(fd);
        errno = error;
        return false;
    }
    if (file.created && !SyncFolder(file.where)) {
        const int error = errno;
        ::unlinkat(file.where.folder.Get(), file.where.name.c_str(), 0);
        errno = error;
        return false;
    }
    return true;
}

}  // namespace palvero
