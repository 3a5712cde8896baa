#include "recovery/recovery_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace palvero {
namespace {

bool WriteAt(int fd, off_t offset, const std::vector<std::string>& chunks) {
    for (const std::string& chunk : chunks) {
        std::size_t done = 0;
        while (done < chunk.size()) {
            const ssize_t wrote = ::pwrite(fd, chunk.data() + done, chunk.size() - done, offset);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) return false;
            done += static_cast<std::size_t>(wrote);
            offset += wrote;
        }
    }
    return true;
}

off_t SizeOf(const std::vector<std::string>& chunks) {
    off_t size = 0;
    for (const std::string& chunk : chunks) size += static_cast<off_t>(chunk.size());
    return size;
}

}  // namespace

RecoveryFile::RecoveryFile(std::string folder, const std::string& name)
    : folder_(std::move(folder)),
      path_(folder_ + "/" + name),
      temporary_(folder_ + "/." + name + ".tmp") {}

RecoveryFile::~RecoveryFile() {
    Close();
}

void RecoveryFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    end_ = 0;
}

bool RecoveryFile::Replace(const std::vector<std::string>& chunks) {
    const int fd =
        ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The umask may have taken bits from 0600, never added any; fchmod makes
    // it 0600 exactly, as a file left from an earlier attempt may differ.
    const bool ok = ::fchmod(fd, 0600) == 0 && WriteAt(fd, 0, chunks) && ::fdatasync(fd) == 0 &&
                    ::rename(temporary_.c_str(), path_.c_str()) == 0;
    if (!ok) {
        ::close(fd);
        ::unlink(temporary_.c_str());
        return false;
    }
    Close();
    fd_ = fd;
    end_ = SizeOf(chunks);
    return SyncFolder();
}

bool RecoveryFile::Append(const std::vector<std::string>& chunks) {
    if (fd_ < 0) return false;
    if (!WriteAt(fd_, end_, chunks) || ::fdatasync(fd_) != 0) {
        // Best effort: what is left behind the last good byte is overwritten
        // by the next append, and until then ends the journal at replay.
        static_cast<void>(::ftruncate(fd_, end_));
        return false;
    }
    end_ += SizeOf(chunks);
    return true;
}

bool RecoveryFile::Remove() {
    Close();
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT) return false;
    return SyncFolder();
}

bool RecoveryFile::SyncFolder() const {
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace palvero
