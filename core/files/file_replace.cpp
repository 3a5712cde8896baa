#include "files/file_replace.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "files/resolved_path.h"
#include "files/unique_fd.h"
#include "files/writable_file.h"

namespace palvero {

namespace {

// Sends bytes just written on their way to the disk without waiting, so
// that the fsync at the end finds little left to write while the rest of
// the text is being put together. Only a hint: the fsync alone says the
// bytes are safe, so a file system that refuses the hint loses nothing.
void StartWriteback(int fd, off_t from, off_t count) {
    if (count > 0) ::sync_file_range(fd, from, count, SYNC_FILE_RANGE_WRITE);
}

// WriteAll at `offset`, which moves on with the bytes written.
bool WriteAllAt(int fd, std::string_view bytes, off_t& offset) {
    const off_t start = offset;
    while (!bytes.empty()) {
        const ssize_t wrote = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            if (wrote == 0) errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
        offset += wrote;
    }
    StartWriteback(fd, start, offset - start);
    return true;
}

// Copies the whole of `from` over `to` from offset 0 and cuts `to` to its
// length.
bool CopyBytes(int from, int to) {
    std::vector<char> buffer(1 << 20);
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(from, buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        off_t at = offset;
        if (!WriteAllAt(to, std::string_view(buffer.data(), static_cast<std::size_t>(got)), at)) {
            return false;
        }
        offset = at;
    }
    return ::ftruncate(to, offset) == 0;
}

// A short name of our own for a file beside the target: the target's name
// may already be as long as a name can be.
std::string TemporaryName() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uint64_t random = 0;
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        static std::uint64_t counter = 0;
        random = static_cast<std::uint64_t>(now.tv_nsec) * 6364136223846793005u +
                 static_cast<std::uint64_t>(::getpid()) * 1442695040888963407u + ++counter;
    }
    std::string name = ".palvero-";
    for (int i = 0; i < 8; ++i) {
        name += kLetters[random % (sizeof kLetters - 1)];
        random /= sizeof kLetters - 1;
    }
    return name;
}

// Makes a new file with a name of our own in `folder`; the name is filled in.
int CreateNamed(int folder, mode_t mode, int access, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryName();
        const int fd =
            ::openat(folder, name.c_str(),
                     access | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

std::string ProcName(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Whether /proc/self/fd names this file, as linking an unnamed file needs.
bool ProcNames(int fd) {
    struct stat own {};
    struct stat seen {};
    return ::fstat(fd, &own) == 0 && ::stat(ProcName(fd).c_str(), &seen) == 0 &&
           own.st_dev == seen.st_dev && own.st_ino == seen.st_ino;
}

// The file the new bytes go to before they take the target's place. It is
// unnamed (O_TMPFILE) until complete where the file system and /proc allow,
// so that a crash leaves nothing behind; `name` stays empty until then.
struct Temporary {
    UniqueFd fd;
    std::string name;
    int folder = -1;
    // Removes the named file unless it has taken the target's place.
    ~Temporary() {
        if (!name.empty()) ::unlinkat(folder, name.c_str(), 0);
    }
};

bool CreateTemporary(int folder, mode_t mode, Temporary& temporary, int access = O_WRONLY) {
    temporary.folder = folder;
    temporary.fd.Reset(::openat(folder, ".", O_TMPFILE | access | O_CLOEXEC, mode));
    if (temporary.fd.Valid() && ProcNames(temporary.fd.Get())) return true;
    std::string name;
    temporary.fd.Reset(CreateNamed(folder, mode, access, name));
    if (!temporary.fd.Valid()) return false;
    temporary.name = std::move(name);
    return true;
}

// Gives a complete unnamed file a name beside the target.
bool NameTemporary(Temporary& temporary) {
    if (!temporary.name.empty()) return true;
    const std::string self = ProcName(temporary.fd.Get());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = TemporaryName();
        if (::linkat(AT_FDCWD, self.c_str(), temporary.folder, name.c_str(), AT_SYMLINK_FOLLOW) ==
            0) {
            temporary.name = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

// The name of the backup of `name`: attempt 0 is "name~", then
// "name.~1~" and on. A name that would be too long loses bytes at its end,
// never part of a UTF-8 character, so that it still sorts beside the file.
std::string BackupName(const std::string& name, int attempt, std::size_t longest) {
    const std::string suffix = attempt == 0 ? "~" : ".~" + std::to_string(attempt) + "~";
    std::size_t keep = name.size();
    if (keep + suffix.size() > longest) {
        keep = longest > suffix.size() ? longest - suffix.size() : 0;
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    }
    return name.substr(0, keep) + suffix;
}

// Gives a complete, synced backup its name beside the file, never over
// another file: a link cannot replace a name that exists. The name is
// filled in.
bool NameBackup(Temporary& temporary, const std::string& target, int syncFolder,
                std::string& name) {
    const long limit = ::fpathconf(syncFolder, _PC_NAME_MAX);
    const std::size_t longest = limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
    const std::string self = ProcName(temporary.fd.Get());
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = BackupName(target, attempt, longest);
        const int linked = temporary.name.empty()
                               ? ::linkat(AT_FDCWD, self.c_str(), temporary.folder, name.c_str(),
                                          AT_SYMLINK_FOLLOW)
                               : ::linkat(temporary.folder, temporary.name.c_str(),
                                          temporary.folder, name.c_str(), 0);
        if (linked == 0) return true;
        if (errno != EEXIST) break;
    }
    name.clear();
    return false;
}

// The path of an open folder, for telling the operator where a backup is;
// empty where /proc cannot say.
std::string FolderPath(int folder) {
    std::string path(4096, '\0');
    const ssize_t got = ::readlink(ProcName(folder).c_str(), path.data(), path.size());
    if (got <= 0 || static_cast<std::size_t>(got) >= path.size() || path[0] != '/') return "";
    path.resize(static_cast<std::size_t>(got));
    return path == "/" ? "" : path;
}

// The names of a file's extended attributes; none where the file system
// has none.
bool ListAttributes(int fd, std::vector<std::string>& names) {
    names.clear();
    std::vector<char> list;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) return errno == ENOTSUP;
        list.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::flistxattr(fd, list.data(), list.size());
        if (got < 0 && errno == ERANGE) continue;  // one was added meanwhile
        if (got < 0) return false;
        list.resize(static_cast<std::size_t>(got));
        break;
    }
    for (std::size_t at = 0; at < list.size();) {
        const std::string name(list.data() + at);
        at += name.size() + 1;
        names.push_back(name);
    }
    return true;
}

bool GetAttribute(int fd, const std::string& name, std::vector<char>& value) {
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0) return false;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) return false;
        value.resize(static_cast<std::size_t>(got));
        return true;
    }
}

// Gives `to` exactly the extended attributes of `from`: those the new file
// got from its folder (a default ACL) and the old one lacks go again.
bool CopyAttributes(int from, int to) {
    std::vector<std::string> names;
    if (!ListAttributes(from, names)) return false;
    std::vector<char> value;
    for (const std::string& name : names) {
        if (!GetAttribute(from, name, value)) return false;
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return false;
    }
    std::vector<std::string> own;
    if (!ListAttributes(to, own)) return false;
    for (const std::string& name : own) {
        if (std::find(names.begin(), names.end(), name) != names.end()) continue;
        if (::fremovexattr(to, name.c_str()) != 0) return false;
    }
    return true;
}

ReplaceOutcome Failed(ReplaceFailure failure, int error,
                      ReplaceMethod method = ReplaceMethod::Rename) {
    ReplaceOutcome outcome;
    outcome.failure = failure;
    outcome.error = error;
    outcome.method = method;
    return outcome;
}

ReplaceOutcome Succeeded(int fd, ReplaceMethod method) {
    ReplaceOutcome outcome;
    outcome.method = method;
    struct stat status {};
    if (::fstat(fd, &status) == 0) outcome.written = IdentityOf(status);
    return outcome;
}

// What a failure to open the old file means.
ReplaceFailure OpenFailure(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
            return ReplaceFailure::ReadOnly;
        case ELOOP:  // the name became a link meanwhile
        case ENXIO:
        case EISDIR:
            return ReplaceFailure::NotRegularFile;
        default:
            return ReplaceFailure::CannotRead;
    }
}

class Replacement {
public:
    Replacement(ResolvedPath target, const BytesProducer& produce, const BackupRecords* records)
        : target_(std::move(target)), produce_(produce), records_(records) {}

    ReplaceOutcome Run();

private:
    int Folder() const { return target_.folder.Get(); }
    // The new bytes in a file beside the target, which then takes its place.
    // Gives nothing when the new file could not be made the same as the old
    // one: then the copy method does it.
    std::optional<ReplaceOutcome> ByRename();
    ReplaceOutcome ByCopy();
    // Brings the new file in; false with errno when it could not.
    bool SwapIn(Temporary& temporary, bool& exchanged);

    ResolvedPath target_;
    const BytesProducer& produce_;
    const BackupRecords* records_;
    UniqueFd syncFolder_;  // the folder, opened to be synced
    UniqueFd old_;         // the old file, when there is one
    struct stat oldStatus_ {};
};

ReplaceOutcome Replacement::Run() {
    if (target_.exists && !S_ISREG(target_.status.st_mode)) {
        return Failed(ReplaceFailure::NotRegularFile,
                      S_ISDIR(target_.status.st_mode) ? EISDIR : EINVAL);
    }
    // Success needs the folder synced: a folder that cannot be is found
    // before anything changes.
    syncFolder_.Reset(OpenFolderForSync(target_));
    if (!syncFolder_.Valid()) return Failed(ReplaceFailure::NoFolder, errno);
    if (target_.exists) {
        const char* name = target_.name.c_str();
        if (::faccessat(Folder(), name, W_OK, AT_EACCESS) != 0) {
            return Failed(OpenFailure(errno), errno);
        }
        // Never a blocking open: something else may have taken the name.
        old_.Reset(
            ::openat(Folder(), name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
        if (!old_.Valid()) return Failed(OpenFailure(errno), errno);
        if (::fstat(old_.Get(), &oldStatus_) != 0) return Failed(ReplaceFailure::CannotRead, errno);
        if (!S_ISREG(oldStatus_.st_mode)) return Failed(ReplaceFailure::NotRegularFile, EINVAL);
        // Every name of the file must see the new bytes.
        if (oldStatus_.st_nlink > 1) return ByCopy();
    }
    if (std::optional<ReplaceOutcome> outcome = ByRename()) return *outcome;
    return ByCopy();
}

std::optional<ReplaceOutcome> Replacement::ByRename() {
    const bool replacing = old_.Valid();
    Temporary temporary;
    // A new file gets the mode open() would give it; the new bytes of an
    // existing one are nobody else's until they have its mode.
    if (!CreateTemporary(Folder(), replacing ? 0600 : 0666, temporary)) {
        return Failed(ReplaceFailure::CannotCreate, errno);
    }
    const int fd = temporary.fd.Get();
    if (replacing) {
        // Only root may give a file away, and an owner only to their groups;
        // the xattrs of some namespaces only root may set.
        if (::fchown(fd, oldStatus_.st_uid, oldStatus_.st_gid) != 0) return std::nullopt;
        if (!CopyAttributes(old_.Get(), fd)) return std::nullopt;
    }
    int writeError = 0;
    off_t offset = 0;
    const auto put = [fd, &offset, &writeError](std::string_view bytes) {
        if (WriteAll(fd, bytes)) {
            StartWriteback(fd, offset, static_cast<off_t>(bytes.size()));
            offset += static_cast<off_t>(bytes.size());
            return true;
        }
        writeError = errno;
        return false;
    };
    if (!produce_(put)) return Failed(ReplaceFailure::WriteFailed, writeError ? writeError : EIO);
    // After the writes, which may clear the set-ID bits.
    if (replacing && ::fchmod(fd, oldStatus_.st_mode & 07777) != 0) {
        return Failed(ReplaceFailure::WriteFailed, errno);
    }
    if (::fsync(fd) != 0) return Failed(ReplaceFailure::SyncFailed, errno);
    if (!NameTemporary(temporary)) return Failed(ReplaceFailure::RenameFailed, errno);
    bool exchanged = false;
    if (!SwapIn(temporary, exchanged)) return Failed(ReplaceFailure::RenameFailed, errno);
    // The new file is at the path; the temporary name holds the old file
    // when the two were exchanged, else nothing.
    const std::string name = target_.name;
    if (::fsync(syncFolder_.Get()) != 0) {
        const int error = errno;
        // Undone where it can be, so that the failure leaves the old file.
        if (exchanged) {
            ::renameat2(Folder(), temporary.name.c_str(), Folder(), name.c_str(), RENAME_EXCHANGE);
        } else if (!replacing) {
            temporary.name = name;  // the new file goes again
        }
        return Failed(ReplaceFailure::SyncFailed, error);
    }
    ReplaceOutcome outcome = Succeeded(fd, ReplaceMethod::Rename);
    if (exchanged) {
        // The new file is safe already: should this sync fail, a crash
        // could only bring the old one back under the temporary name.
        ::unlinkat(Folder(), temporary.name.c_str(), 0);
        temporary.name.clear();
        ::fsync(syncFolder_.Get());
    }
    return outcome;
}

bool Replacement::SwapIn(Temporary& temporary, bool& exchanged) {
    const char* from = temporary.name.c_str();
    const char* to = target_.name.c_str();
    exchanged = false;
    if (!old_.Valid()) {
        // Someone else's file made meanwhile is not replaced.
        if (::renameat2(Folder(), from, Folder(), to, RENAME_NOREPLACE) == 0) {
            temporary.name.clear();
            return true;
        }
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
        if (::renameat(Folder(), from, Folder(), to) != 0) return false;
        temporary.name.clear();
        return true;
    }
    // Exchanged, the old file stays under the temporary name until the
    // folder is synced, and can come back should that fail.
    if (::renameat2(Folder(), from, Folder(), to, RENAME_EXCHANGE) == 0) {
        struct stat now {};
        if (::fstatat(Folder(), from, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            now.st_dev == oldStatus_.st_dev && now.st_ino == oldStatus_.st_ino) {
            exchanged = true;
            return true;
        }
        // Something else had taken the name meanwhile: it gets it back.
        ::renameat2(Folder(), from, Folder(), to, RENAME_EXCHANGE);
        errno = EBUSY;
        return false;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
    // A file system without the exchange: the old file goes with the rename.
    if (::renameat(Folder(), from, Folder(), to) != 0) return false;
    temporary.name.clear();
    return true;
}

ReplaceOutcome Replacement::ByCopy() {
    constexpr ReplaceMethod kCopy = ReplaceMethod::Copy;
    UniqueFd file(::openat(Folder(), target_.name.c_str(),
                           O_RDWR | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.Valid()) return Failed(OpenFailure(errno), errno, kCopy);
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) return Failed(ReplaceFailure::CannotRead, errno, kCopy);
    if (!S_ISREG(status.st_mode)) return Failed(ReplaceFailure::NotRegularFile, EINVAL, kCopy);
    const int flags = ::fcntl(file.Get(), F_GETFL);
    if (flags >= 0) ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK);

    // The old bytes, complete and synced, get a name beside the file before
    // it is touched: a save killed midway leaves them where a person looks.
    Temporary copy;
    if (!CreateTemporary(Folder(), 0600, copy, O_RDWR)) {
        return Failed(ReplaceFailure::CannotCreate, errno, kCopy);
    }
    if (!CopyBytes(file.Get(), copy.fd.Get())) {
        return Failed(ReplaceFailure::WriteFailed, errno, kCopy);
    }
    if (::fsync(copy.fd.Get()) != 0) return Failed(ReplaceFailure::SyncFailed, errno, kCopy);
    std::string backupName;
    if (!NameBackup(copy, target_.name, syncFolder_.Get(), backupName)) {
        return Failed(ReplaceFailure::CannotCreate, errno, kCopy);
    }
    // Removes the backup unless it must stay; its record goes with it.
    struct Backup {
        int folder;
        std::string name;
        const BackupRecords* records;
        std::string record;
        void Remove(int syncFolder) {
            ::unlinkat(folder, name.c_str(), 0);
            ::fsync(syncFolder);
            if (records != nullptr) records->Forget(record);
            name.clear();
        }
        ~Backup() {
            if (!name.empty()) ::unlinkat(folder, name.c_str(), 0);
        }
    } backup{Folder(), backupName, records_, {}};
    if (::fsync(syncFolder_.Get()) != 0) return Failed(ReplaceFailure::SyncFailed, errno, kCopy);
    const std::string folderPath = FolderPath(Folder());
    const auto pathOf = [&folderPath](const std::string& name) {
        return folderPath.empty() ? name : folderPath + "/" + name;
    };
    if (records_ != nullptr) {
        struct stat made {};
        ::fstat(copy.fd.Get(), &made);
        LeftBackup note;
        note.file = pathOf(target_.name);
        note.backup = pathOf(backupName);
        note.fileDevice = status.st_dev;
        note.fileInode = status.st_ino;
        note.backupDevice = made.st_dev;
        note.backupInode = made.st_ino;
        backup.record = records_->Note(note);
    }

    // The new bytes over the file itself: inode, owner, mode, xattrs and
    // every hard link stay.
    off_t offset = 0;
    int error = 0;
    const auto put = [&file, &offset, &error](std::string_view bytes) {
        if (WriteAllAt(file.Get(), bytes, offset)) return true;
        error = errno;
        return false;
    };
    ReplaceFailure failure = ReplaceFailure::None;
    try {
        if (!produce_(put)) {
            failure = ReplaceFailure::WriteFailed;
            if (error == 0) error = EIO;
        } else if (::ftruncate(file.Get(), offset) != 0) {
            failure = ReplaceFailure::WriteFailed;
            error = errno;
        } else if (::fsync(file.Get()) != 0) {
            failure = ReplaceFailure::SyncFailed;
            error = errno;
        }
    } catch (...) {
        if (CopyBytes(copy.fd.Get(), file.Get()) && ::fsync(file.Get()) == 0) {
            backup.Remove(syncFolder_.Get());
        } else {
            backup.name.clear();
        }
        throw;
    }
    if (failure == ReplaceFailure::None) {
        ReplaceOutcome outcome = Succeeded(file.Get(), kCopy);
        // The new bytes are safe already: should this fail, a crash could
        // only bring the backup back.
        backup.Remove(syncFolder_.Get());
        return outcome;
    }
    if (!CopyBytes(copy.fd.Get(), file.Get()) || ::fsync(file.Get()) != 0) {
        ReplaceOutcome outcome = Failed(ReplaceFailure::RestoreFailed, error, kCopy);
        outcome.keptCopy = pathOf(std::exchange(backup.name, std::string()));
        return outcome;
    }
    backup.Remove(syncFolder_.Get());
    return Failed(failure, error, kCopy);
}

}  // namespace

ReplaceOutcome ReplaceFileContents(const std::string& path, const BytesProducer& produce,
                                   const BackupRecords* records) {
    ResolvedPath target = ResolvePath(path);
    if (target.error != 0) {
        const ReplaceFailure failure = target.error == ELOOP    ? ReplaceFailure::LinkLoop
                                       : target.error == EISDIR ? ReplaceFailure::NotRegularFile
                                                                : ReplaceFailure::NoFolder;
        return Failed(failure, target.error);
    }
    return Replacement(std::move(target), produce, records).Run();
}

}  // namespace palvero
