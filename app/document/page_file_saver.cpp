#include "page_file_saver.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        // A write of nothing is a full disk that did not say so.
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// The permissions a new file gets from the process's umask.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A file for the new bytes in `folder`. Where the file system offers it, the
// file has no name until it is complete, so that a crash leaves nothing
// behind; `unnamed` tells which it is. `name` is filled in for a named one.
int OpenTemporary(const QByteArray& folder, const QByteArray& finalName, QByteArray& name,
                  bool& unnamed) {
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    unnamed = fd >= 0;
    if (unnamed) return fd;
    name = finalName + ".XXXXXX";
    return ::mkostemp(name.data(), O_CLOEXEC);
}

// Gives the complete unnamed file a name beside the target.
bool NameTemporary(int fd, const QByteArray& finalName, QByteArray& name) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = finalName + ".XXXXXX";
        const int placeholder = ::mkostemp(name.data(), O_CLOEXEC);
        if (placeholder < 0) return false;
        ::close(placeholder);
        ::unlink(name.constData());
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) ==
            0) {
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// The file a chain of symbolic links ends at, whether or not it exists yet.
QString FileBehindLinks(QString path) {
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo link(path);
        if (!link.isSymLink()) break;
        path = link.symLinkTarget();
    }
    return path;
}

}  // namespace

bool ReplaceFileContents(const QString& path, const BytesProducer& produce) {
    // A folder, a device or a FIFO (also behind a link) would be replaced
    // by a plain file, not written.
    const QFileInfo target(path);
    if (target.exists() && !target.isFile()) return false;
    // Through a link the file it names is replaced; the link stays.
    const QString finalPath = FileBehindLinks(path);
    const QByteArray finalName = QFile::encodeName(finalPath);
    struct stat old {};
    const bool replacing = ::stat(finalName.constData(), &old) == 0;
    // A file its owner made read-only is not to be replaced behind their back.
    if (replacing && ::access(finalName.constData(), W_OK) != 0) return false;

    // QSaveFile would do the same, but it syncs a second time after our
    // checked sync (its own sync's failure it ignores), which doubles the
    // wait for the disk.
    const QByteArray folder = QFile::encodeName(QFileInfo(finalPath).absolutePath());
    QByteArray temporary;
    bool unnamed = false;
    const int fd = OpenTemporary(folder, finalName, temporary, unnamed);
    if (fd < 0) return false;
    const mode_t mode = replacing ? (old.st_mode & 07777) : NewFileMode();
    // Every byte and the permissions are on the disk before the old file
    // goes; until then a failure leaves it as it was.
    const auto put = [fd](std::string_view bytes) { return WriteAll(fd, bytes); };
    bool safe = produce(put) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    if (safe && unnamed) safe = NameTemporary(fd, finalName, temporary);
    // Once synced, a failing close loses nothing.
    ::close(fd);
    if (!safe || std::rename(temporary.constData(), finalName.constData()) != 0) {
        if (!temporary.isEmpty()) ::unlink(temporary.constData());
        return false;
    }
    return true;
}
