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

// The first `size` bytes of an open file, read from its start.
bool ReadHead(int fd, off_t size, std::string& bytes) {
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got =
            ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

struct flock WholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

}  // namespace

bool HoldCopyLock(int fd) {
    struct flock lock = WholeFile(F_WRLCK);
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool CopyIsHeld(int fd) {
    struct flock lock = WholeFile(F_RDLCK);
    // A lock that cannot be asked about is taken as held: a live copy is
    // never offered by mistake, an abandoned one waits for the next start.
    if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return true;
    return lock.l_type != F_UNLCK;
}

RecoveryFile::RecoveryFile(UniqueFd folder, const std::string& folderPath, const std::string& name)
    : folder_(std::move(folder)),
      name_(name),
      temporary_("." + name + ".tmp"),
      path_(folderPath + "/" + name) {}

RecoveryFile::RecoveryFile(const std::string& folder, const std::string& name)
    : RecoveryFile(UniqueFd(::open(folder.c_str(),
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)),
                   folder, name) {}

RecoveryFile::~RecoveryFile() {
    Close();
}

void RecoveryFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    end_ = 0;
}

int RecoveryFile::CreateTemporary() const {
    // Readable too, so that a copy removed under it can be written again.
    constexpr int kFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const int fd = ::openat(folder_.Get(), temporary_.c_str(), kFlags, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
    // Left by an attempt that failed, or put there: whatever it is (a file,
    // a link, a FIFO), it goes, and the file made in its place is new.
    if (::unlinkat(folder_.Get(), temporary_.c_str(), 0) != 0) return -1;
    return ::openat(folder_.Get(), temporary_.c_str(), kFlags, 0600);
}

bool RecoveryFile::Replace(const std::vector<std::string>& chunks) {
    const int fd = CreateTemporary();
    if (fd < 0) return false;
    // Locked before it has its name: no other program ever sees the copy
    // of a running one unlocked. The umask may have taken bits from 0600,
    // never added any.
    const bool ok =
        HoldCopyLock(fd) && ::fchmod(fd, 0600) == 0 && WriteAt(fd, 0, chunks) &&
        ::fdatasync(fd) == 0 &&
        ::renameat(folder_.Get(), temporary_.c_str(), folder_.Get(), name_.c_str()) == 0;
    if (!ok) {
        ::close(fd);
        ::unlinkat(folder_.Get(), temporary_.c_str(), 0);
        return false;
    }
    Close();
    fd_ = fd;
    end_ = SizeOf(chunks);
    return SyncFolder();
}

bool RecoveryFile::Append(const std::vector<std::string>& chunks) {
    if (fd_ < 0) return false;
    if (Removed()) return Rewrite(chunks);
    if (!WriteAt(fd_, end_, chunks) || ::fdatasync(fd_) != 0) {
        // Best effort: what is left behind the last good byte is overwritten
        // by the next append, and until then ends the journal at replay.
        // (A cast to void does not quiet GCC's unused-result warning.)
        if (::ftruncate(fd_, end_) != 0) return false;
        return false;
    }
    end_ += SizeOf(chunks);
    return true;
}

bool RecoveryFile::Keep() {
    if (fd_ < 0 || !Removed()) return true;
    return Rewrite({});
}

bool RecoveryFile::Remove() {
    Close();
    if (::unlinkat(folder_.Get(), name_.c_str(), 0) != 0 && errno != ENOENT) return false;
    return SyncFolder();
}

bool RecoveryFile::Removed() const {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 && st.st_nlink == 0;
}

bool RecoveryFile::ReadBack(std::string& bytes) const {
    return fd_ >= 0 && ReadHead(fd_, end_, bytes);
}

bool RecoveryFile::Rewrite(const std::vector<std::string>& chunks) {
    // The removed file is still open: its journal is read back from it and
    // written under the copy's name again, with what came since.
    std::vector<std::string> whole(1);
    if (!ReadBack(whole[0])) return false;
    whole.insert(whole.end(), chunks.begin(), chunks.end());
    return Replace(whole);
}

bool RecoveryFile::SyncFolder() const {
    return ::fsync(folder_.Get()) == 0;
}

}  // namespace palvero
