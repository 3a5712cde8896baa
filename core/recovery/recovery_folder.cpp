#include "recovery/recovery_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "error.h"
#include "recovery/recovery_file.h"

namespace palvero {
namespace {

constexpr char kSuffix[] = ".journal";

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    const passwd* entry = ::getpwuid(::geteuid());
    if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') {
        return entry->pw_dir;
    }
    throw Error("No home folder for the recovery copies");
}

// Creates `path` with mode 0700 unless it exists.
void MakeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) == 0) {
        // The umask may have taken bits away.
        if (::chmod(path.c_str(), 0700) != 0) throw Error("Cannot create the folder " + path);
        return;
    }
    if (errno != EEXIST) throw Error("Cannot create the folder " + path);
}

void MakeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        MakeFolder(path.substr(0, slash));
    }
    MakeFolder(path);
}

// Closes a file descriptor at the end of a scope.
struct FileCloser {
    int fd;
    ~FileCloser() {
        if (fd >= 0) ::close(fd);
    }
};

enum class CopyRead { Read, Held, Unreadable };

// The whole file, when it is a regular file of this user's that no running
// program holds (or `evenHeld`).
CopyRead ReadCopy(const std::string& path, std::string& bytes, struct stat& st,
                  bool evenHeld = false) {
    const FileCloser file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid()) {
        return CopyRead::Unreadable;
    }
    if (!evenHeld && CopyIsHeld(file.fd)) return CopyRead::Held;
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return CopyRead::Unreadable;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return CopyRead::Read;
}

void CheckPrivate(const std::string& path) {
    const FileCloser folder{::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    struct stat st {};
    if (folder.fd < 0 || ::fstat(folder.fd, &st) != 0) {
        throw Error("Cannot open the folder " + path);
    }
    std::string refused;
    if (st.st_uid != ::geteuid()) {
        refused = "it belongs to another user";
    } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        refused = "others may write in it";
    } else if ((st.st_mode & 0077) != 0 && ::fchmod(folder.fd, 0700) != 0) {
        refused = "it cannot be made private";
    }
    if (!refused.empty()) throw Error("The folder " + path + " is not used: " + refused);
}

}  // namespace

std::string RecoveryFolderPath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    const std::string base =
        state != nullptr && state[0] == '/' ? std::string(state) : HomeFolder() + "/.local/state";
    return base + "/palvero/recovery";
}

std::string OpenRecoveryFolder() {
    const std::string path = RecoveryFolderPath();
    MakeFolders(path);
    CheckPrivate(path);
    return path;
}

std::string NewRecoveryCopyName(const RecoveryOwner& owner) {
    std::random_device random;
    const unsigned long long bits = (static_cast<unsigned long long>(random()) << 32) | random();
    char name[96];
    std::snprintf(name, sizeof name, "%d-%llu-%016llx%s", static_cast<int>(owner.pid),
                  static_cast<unsigned long long>(owner.startTime), bits, kSuffix);
    return name;
}

RecoveryCopies ListAbandonedCopies(const std::string& folder) {
    RecoveryCopies result;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return result;
    const std::string_view suffix(kSuffix);
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view file(entry->d_name);
        // Temporary files of a copy being replaced start with a dot.
        if (file.empty() || file[0] == '.' || file.size() <= suffix.size() ||
            file.substr(file.size() - suffix.size()) != suffix) {
            continue;
        }
        const std::string path = folder + "/" + std::string(file);
        std::string bytes;
        struct stat st {};
        const CopyRead read = ReadCopy(path, bytes, st);
        if (read == CopyRead::Held) continue;
        if (read == CopyRead::Unreadable) {
            result.unreadable.push_back(path);
            continue;
        }
        RecoveredText summary;
        try {
            summary = ReadJournalSummary(bytes);
        } catch (const Error&) {
            result.unreadable.push_back(path);
            continue;
        }
        // A second sign, for a file system that does not keep locks.
        if (IsRunning(summary.owner)) continue;
        const auto written = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(st.st_mtim.tv_sec) +
                std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
        result.copies.push_back({path, std::move(summary.name), written});
    }
    std::sort(result.copies.begin(), result.copies.end(),
              [](const RecoveryCopy& a, const RecoveryCopy& b) { return a.written > b.written; });
    std::sort(result.unreadable.begin(), result.unreadable.end());
    return result;
}

RecoveredText ReadRecoveryCopy(const std::string& path) {
    std::string bytes;
    struct stat st {};
    if (ReadCopy(path, bytes, st, /*evenHeld=*/true) != CopyRead::Read) {
        throw Error("Cannot read the recovery copy " + path);
    }
    return ReplayJournal(bytes);
}

bool RemoveRecoveryCopy(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
    // Made durable, so that a crash cannot bring back a copy given up.
    const std::string folder = path.substr(0, path.rfind('/'));
    const FileCloser fd{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    return fd.fd >= 0 && ::fsync(fd.fd) == 0;
}

}  // namespace palvero
