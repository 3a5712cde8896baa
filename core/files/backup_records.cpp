/*
 * Keeps track of backups on disk, one small file each, so that the knowledge outlives the process
 * that made them. Note writes and syncs a record and returns its random name, which goes to Forget
 * once the backup is removed. Left reads the records back, returns those whose backup is still the
 * same file and unlinks the stale ones. All three open the folder through OpenFolder and then
 * reach records relative to that descriptor, so renaming the folder meanwhile does not redirect
 * them. Failures show as an empty name or a shorter list.
 */
#include "files/backup_records.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

#include "files/unique_fd.h"
#include "files/writable_file.h"

namespace palvero {

namespace {

constexpr char kSuffix[] = ".backup";
constexpr char kVersion[] = "palvero-backup-1";
// A record holds two paths; anything larger is not one of ours.
constexpr std::size_t kMaxRecordBytes = 64 * 1024;

// Paths may hold any byte but NUL, so NUL ends each field.
std::string Encode(const LeftBackup& backup) {
    std::string bytes;
    // The order is the format: Decode picks fields by position, so a change here needs the same
    // change there and a new kVersion.
    for (const std::string& field :
         {std::string(kVersion), backup.file, backup.backup, std::to_string(backup.fileDevice),
          std::to_string(backup.fileInode), std::to_string(backup.backupDevice),
          std::to_string(backup.backupInode)}) {
        bytes += field;
        bytes += '\0';
    }
    return bytes;
}

bool Number(const std::string& text, std::uint64_t& value) {
    // 20 digits is the length of the largest 64-bit value, 18446744073709551615.
    if (text.empty() || text.size() > 20) return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

// Every proper prefix of a record fails here: either its last field lacks the NUL or there are
// fewer than seven fields. `backup` is written only after all checks passed.
bool Decode(const std::string& bytes, LeftBackup& backup) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find('\0', at);
        if (end == std::string::npos) return false;  // cut short
        fields.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    std::uint64_t numbers[4];
    if (fields.size() != 7 || fields[0] != kVersion || fields[1].empty() || fields[2].empty()) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (!Number(fields[3 + i], numbers[i])) return false;
    }
    backup.file = fields[1];
    backup.backup = fields[2];
    backup.fileDevice = static_cast<dev_t>(numbers[0]);
    backup.fileInode = static_cast<ino_t>(numbers[1]);
    backup.backupDevice = static_cast<dev_t>(numbers[2]);
    backup.backupInode = static_cast<ino_t>(numbers[3]);
    return true;
}

bool ReadRecord(int folder, const char* name, std::string& bytes) {
    // O_NONBLOCK keeps a FIFO under this name from hanging the open; the fstat below then turns
    // away whatever is no regular file.
    UniqueFd fd(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!fd.Valid() || ::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::size_t>(status.st_size) > kMaxRecordBytes) {
        return false;
    }
    bytes.resize(static_cast<std::size_t>(status.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.Get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file shrank since the fstat; going on would leave NUL padding in `bytes`
        // that reads as empty fields.
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// 64 random bits as 16 hex digits, lowest four bits first: 0x1f gives "f1", fourteen zeros and the
// suffix. Empty when no random bytes could be had.
std::string RecordName() {
    std::uint64_t random = 0;
    if (::getrandom(&random, sizeof random, 0) != sizeof random) return "";
    static const char kHex[] = "0123456789abcdef";
    std::string name;
    for (int i = 0; i < 16; ++i) {
        name += kHex[random & 15];
        random >>= 4;
    }
    return name + kSuffix;
}

}  // namespace

std::string BackupRecordsFolderPath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return std::string(state) + "/palvero/backups";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return "";
    return std::string(home) + "/.local/state/palvero/backups";
}

int BackupRecords::OpenFolder(bool create) const {
    if (folder_.empty()) return -1;
    if (create) {
        // Each missing folder of the path, private; one that exists is
        // checked below only where it matters: the last.
        for (std::size_t at = 1; at <= folder_.size(); ++at) {
            // "/a/b" makes "/a", then "/a/b". Starting at 1 skips the leading slash, which would
            // give an empty path.
            if (at == folder_.size() || folder_[at] == '/') {
                const std::string part = folder_.substr(0, at);
                if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return -1;
            }
        }
    }
    UniqueFd fd(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    // Checked on the open descriptor, so the folder that passes is the one the callers use. Mode
    // 0755 passes, 0775 does not.
    if (!fd.Valid() || ::fstat(fd.Get(), &status) != 0 || status.st_uid != ::geteuid() ||
        (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return -1;
    }
    return fd.Release();
}

std::string BackupRecords::Note(const LeftBackup& backup) const {
    UniqueFd folder(OpenFolder(/*create=*/true));
    if (!folder.Valid()) return "";
    const std::string bytes = Encode(backup);
    for (int attempt = 0; attempt < 10; ++attempt) {
        const std::string name = RecordName();
        if (name.empty()) return "";
        UniqueFd fd(::openat(folder.Get(), name.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        // Only a name already taken is worth another draw; other errors end the attempt below.
        if (!fd.Valid() && errno == EEXIST) continue;
        // A record cut short by a crash is read as none: the file was not
        // touched before the record was synced.
        if (!fd.Valid() || !WriteAll(fd.Get(), bytes) || ::fsync(fd.Get()) != 0 ||
            ::fsync(folder.Get()) != 0) {
            if (fd.Valid()) ::unlinkat(folder.Get(), name.c_str(), 0);
            return "";
        }
        // The record's bytes and its entry in the folder are synced separately; the name is given
        // out only when both succeeded.
        return name;
    }
    return "";
}

void BackupRecords::Forget(const std::string& record) const {
    // Empty is what Note returns when it made no record; a slash would let the unlink reach
    // outside the folder.
    if (record.empty() || record.find('/') != std::string::npos) return;
    UniqueFd folder(OpenFolder(/*create=*/false));
    if (!folder.Valid()) return;
    ::unlinkat(folder.Get(), record.c_str(), 0);
}

std::vector<LeftBackup> BackupRecords::Left() const {
    std::vector<LeftBackup> left;
    UniqueFd folder(OpenFolder(/*create=*/false));
    if (!folder.Valid()) return left;
    // closedir closes the descriptor given to fdopendir, while `folder` must stay open for the
    // calls in the loop, hence the duplicate.
    const int listed = ::dup(folder.Get());
    if (listed < 0) return left;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listed), ::closedir);
    if (!dir) {
        ::close(listed);
        return left;
    }
    const std::string suffix = kSuffix;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        // Files without the suffix are left alone, as is one named just ".backup".
        if (name.size() <= suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
            continue;
        }
        std::string bytes;
        LeftBackup backup;
        // A record that cannot be read now is skipped but kept, as a later call may manage it.
        if (!ReadRecord(folder.Get(), name.c_str(), bytes)) continue;
        // Cut short by a crash: the file was not touched yet.
        if (!Decode(bytes, backup)) {
            ::unlinkat(folder.Get(), name.c_str(), 0);
            continue;
        }
        struct stat status {};
        // lstat, so that a symbolic link put under the backup's name is judged itself and not by
        // its target.
        if (::lstat(backup.backup.c_str(), &status) != 0) {
            // Gone; a folder that cannot be looked into now may hold it still.
            if (errno == ENOENT || errno == ENOTDIR) ::unlinkat(folder.Get(), name.c_str(), 0);
            continue;
        }
        // The name holds another file now: not ours to speak of.
        if (!S_ISREG(status.st_mode) || status.st_dev != backup.backupDevice ||
            status.st_ino != backup.backupInode) {
            ::unlinkat(folder.Get(), name.c_str(), 0);
            continue;
        }
        // The record does not hold its own name; it is filled in here so that the caller can pass
        // it to Forget.
        backup.record = name;
        left.push_back(std::move(backup));
    }
    return left;
}

}  // namespace palvero
