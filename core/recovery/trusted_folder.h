#pragma once

#include <string>

#include "files/unique_fd.h"

namespace palvero {

enum class FolderTrust {
    Trusted,
    CannotOpen,    // no path, missing, not a folder, or a link at the end
    OtherOwner,    // it, or a folder above it, belongs to another user
    OthersWrite,   // it, or a folder above it, may be changed by someone else
    CannotCreate,  // a missing part could not be made
};

struct TrustedFolder {
    UniqueFd fd;       // the folder itself, O_RDONLY | O_DIRECTORY
    std::string path;  // as named, for messages
    FolderTrust trust = FolderTrust::CannotOpen;
    bool ok() const { return trust == FolderTrust::Trusted; }
};

// Opens the folder at the absolute `path` when no one but this user (and
// root) can change what it holds: every folder on the way from "/" is owned
// by this user or root and writable by no one else, unless it is sticky
// (as /tmp and /var/tmp are: there only an entry's owner may rename it); the
// folder itself is this user's, a real folder and not a link, and is made
// 0700 when others could read it. Links higher up are followed only where
// they stand in such a folder. With `create`, missing folders are made, 0700
// whatever the umask. Everything in it is then opened relative to `fd`: a
// folder renamed or replaced later does not lead there.
TrustedFolder OpenTrustedFolder(const std::string& path, bool create);

}  // namespace palvero
