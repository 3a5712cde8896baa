#include "recovery/trusted_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

#include "files/resolved_path.h"

namespace palvero {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

void AddParts(const std::string& path, std::deque<std::string>& parts) {
    std::deque<std::string> added;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        std::string part = path.substr(start, end - start);
        if (!part.empty() && part != ".") added.push_back(std::move(part));
        start = end + 1;
    }
    parts.insert(parts.begin(), added.begin(), added.end());
}

// A folder on the way: as OpenSSH's StrictModes has it, one whose owner is
// this user or root and that no one else may write, or a sticky one.
FolderTrust TrustOnTheWay(const struct stat& st) {
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return FolderTrust::OtherOwner;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0) {
        return FolderTrust::OthersWrite;
    }
    return FolderTrust::Trusted;
}

FolderTrust TrustAtTheEnd(int fd, const struct stat& st) {
    if (st.st_uid != ::geteuid()) return FolderTrust::OtherOwner;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return FolderTrust::OthersWrite;
    // Readable by others is only made private.
    if ((st.st_mode & 0077) != 0 && ::fchmod(fd, 0700) != 0) return FolderTrust::OthersWrite;
    return FolderTrust::Trusted;
}

// The folder `name` in `at`, made 0700 first when it is missing and
// `create` says so; -1 with errno otherwise.
int OpenOrMake(int at, const std::string& name, bool create, bool& made) {
    made = false;
    int fd = ::openat(at, name.c_str(), kFolderFlags);
    if (fd >= 0 || errno != ENOENT || !create) return fd;
    if (::mkdirat(at, name.c_str(), 0700) != 0 && errno != EEXIST) return -1;
    made = true;
    fd = ::openat(at, name.c_str(), kFolderFlags);
    // The umask may have taken bits away.
    if (fd >= 0 && ::fchmod(fd, 0700) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

TrustedFolder OpenTrustedFolder(const std::string& path, bool create) {
    TrustedFolder result;
    result.path = path;
    if (path.empty() || path[0] != '/') return result;
    std::deque<std::string> parts;
    AddParts(path, parts);
    if (parts.empty()) return result;
    UniqueFd at(::open("/", kFolderFlags));
    int hops = 0;
    for (;;) {
        struct stat st {};
        if (!at.Valid() || ::fstat(at.Get(), &st) != 0) return result;
        if (parts.empty()) {
            result.trust = TrustAtTheEnd(at.Get(), st);
            if (result.ok()) result.fd = std::move(at);
            return result;
        }
        result.trust = TrustOnTheWay(st);
        if (!result.ok()) return result;
        result.trust = FolderTrust::CannotOpen;

        const std::string part = std::move(parts.front());
        parts.pop_front();
        bool made = false;
        const int next = OpenOrMake(at.Get(), part, create, made);
        if (next >= 0) {
            at.Reset(next);
            continue;
        }
        if (made || errno == ENOENT || errno == EACCES) {
            if (made || create) result.trust = FolderTrust::CannotCreate;
            return result;
        }
        // A link on the way, set by whoever may change the folder holding it
        // (checked above), is followed; the folder itself must not be one.
        // (With O_DIRECTORY a link is ENOTDIR, not ELOOP.)
        struct stat link {};
        if (::fstatat(at.Get(), part.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(link.st_mode) || parts.empty() || ++hops > kMaxLinkHops) {
            return result;
        }
        std::string target(4096, '\0');
        const ssize_t got = ::readlinkat(at.Get(), part.c_str(), target.data(), target.size());
        if (got <= 0 || static_cast<std::size_t>(got) >= target.size()) return result;
        target.resize(static_cast<std::size_t>(got));
        if (target[0] == '/') at.Reset(::open("/", kFolderFlags));
        AddParts(target, parts);
    }
}

}  // namespace palvero
