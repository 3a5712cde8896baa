#include "files/resolved_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace palvero {

namespace {

// The target of the link `name` in `folder`, whatever its length.
bool ReadLink(int folder, const std::string& name, std::string& target) {
    std::size_t size = 256;
    for (;;) {
        target.resize(size);
        const ssize_t got = ::readlinkat(folder, name.c_str(), target.data(), size);
        if (got < 0) return false;
        if (static_cast<std::size_t>(got) < size) {
            target.resize(static_cast<std::size_t>(got));
            return true;
        }
        size *= 2;
    }
}

}  // namespace

ResolvedPath ResolvePath(const std::string& path) {
    ResolvedPath resolved;
    if (path.empty() || path.find('\0') != std::string::npos) {
        resolved.error = path.empty() ? ENOENT : EINVAL;
        return resolved;
    }
    std::string current = path;
    // Relative names of the first hop start at the current directory, those
    // of a link's target at the folder holding the link.
    UniqueFd base;
    for (int hops = 0;; ++hops) {
        if (current.back() == '/') {
            resolved.error = EISDIR;
            return resolved;
        }
        const std::size_t slash = current.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string(".")
                                   : slash == 0               ? std::string("/")
                                                              : current.substr(0, slash);
        // O_PATH follows links in the folder part exactly as open() does.
        const int start = base.Valid() ? base.Get() : AT_FDCWD;
        UniqueFd opened(::openat(start, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!opened.Valid()) {
            resolved.error = errno;
            return resolved;
        }
        resolved.folder = std::move(opened);
        resolved.name = slash == std::string::npos ? current : current.substr(slash + 1);
        if (::fstatat(resolved.folder.Get(), resolved.name.c_str(), &resolved.status,
                      AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                resolved.error = errno;
                return resolved;
            }
            // A dangling link or a new name: the file is made here.
            resolved.exists = false;
            return resolved;
        }
        if (!S_ISLNK(resolved.status.st_mode)) {
            resolved.exists = true;
            return resolved;
        }
        if (hops == kMaxLinkHops) {
            resolved.error = ELOOP;
            return resolved;
        }
        if (!ReadLink(resolved.folder.Get(), resolved.name, current)) {
            resolved.error = errno;
            return resolved;
        }
        if (current.empty()) {
            resolved.error = ENOENT;
            return resolved;
        }
        base = std::move(resolved.folder);
    }
}

std::string KernelAbsolutePath(const std::string& path, const std::string& currentDirectory) {
    const std::string whole = path.starts_with('/') ? path : currentDirectory + '/' + path;
    // The walk so far, "" for the root. std::filesystem::weakly_canonical
    // would resolve every link; the operator's names are kept where they
    // lead to the same place.
    std::string walked;
    std::size_t start = 0;
    while (start <= whole.size()) {
        const std::size_t end = std::min(whole.find('/', start), whole.size());
        const std::string part = whole.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part != "..") {
            walked += '/' + part;
            continue;
        }
        // The folder reached may be a link, or lie below one: ".." leaves
        // where it really is. A folder that is not there keeps its text;
        // nothing can be opened through it anyway.
        if (char* real = ::realpath(walked.empty() ? "/" : walked.c_str(), nullptr)) {
            walked = real;
            std::free(real);
            if (walked == "/") walked.clear();
        }
        walked.erase(std::min(walked.rfind('/'), walked.size()));
    }
    return walked.empty() ? "/" : walked;
}

int OpenFolderForSync(const ResolvedPath& resolved) {
    return ::openat(resolved.folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool SyncFolder(const ResolvedPath& resolved) {
    const UniqueFd folder(OpenFolderForSync(resolved));
    if (!folder.Valid()) return false;
    if (::fsync(folder.Get()) != 0) return false;
    return true;
}

}  // namespace palvero
