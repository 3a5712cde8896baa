#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <optional>
#include <string>

namespace palvero {

// What tells one state of a file from another without reading it: which
// file it is (device, inode) and when and how long it was last written.
// A file changed on disk since it was opened or saved differs in one of them.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    friend bool operator==(const FileIdentity& a, const FileIdentity& b) {
        return a.device == b.device && a.inode == b.inode && a.size == b.size &&
               a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
    }
};

FileIdentity IdentityOf(const struct stat& status);

// The identity of the file at the path, following symbolic links; nothing
// when there is no file to stat.
std::optional<FileIdentity> IdentityOfFile(const std::string& path);

}  // namespace palvero
