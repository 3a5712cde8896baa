#pragma once

#include <sys/stat.h>

#include <string>

#include "files/unique_fd.h"

namespace palvero {

// Symbolic links the kernel follows in one lookup before it gives ELOOP.
inline constexpr int kMaxLinkHops = 40;

// The place the kernel's open() of a path reaches: the folder and the name
// in it, once every symbolic link the last component names is followed, hop
// by hop as the kernel does it. A relative link target is resolved from the
// folder holding the link, not from the path's text: through a linked folder
// "home/teksty -> ../srv/teksty", "home/teksty/a.txt -> ../b.txt" reaches
// "srv/b.txt". The folder is held open, so the name means the same file
// while the caller works on it with the *at() calls.
struct ResolvedPath {
    UniqueFd folder;  // O_PATH
    std::string name;
    // What the name is in the folder, when something is; never a link.
    bool exists = false;
    struct stat status {};
    // errno when the path leads nowhere: ELOOP for a loop or too many hops,
    // EISDIR for a path that ends in a slash, what openat() says for a
    // folder part that cannot be opened.
    int error = 0;
};

ResolvedPath ResolvePath(const std::string& path);

// The absolute path that names what the kernel reaches through `path`,
// relative ones taken from `currentDirectory`. "." and repeated slashes go;
// ".." steps back from where the walk has really arrived, so through a linked
// folder "link/../x.txt" names the file beside the link's target, which is
// what `cat link/../x.txt` reads. Links that no ".." follows stay as named.
std::string KernelAbsolutePath(const std::string& path, const std::string& currentDirectory);

// Opens the resolved folder for reading, as syncing it needs; -1 with errno.
int OpenFolderForSync(const ResolvedPath& resolved);

// Syncs the folder, so that names made or removed in it last; errno when not.
bool SyncFolder(const ResolvedPath& resolved);

}  // namespace palvero
