/*
 * Reduces stat data to the fields that tell file states apart.
 */
#include "files/file_identity.h"

namespace palvero {

FileIdentity IdentityOf(const struct stat& status) {
    return FileIdentity{status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

std::optional<FileIdentity> IdentityOfFile(const std::string& path) {
    struct stat status {};
    // c_str() would end at the NUL and stat another, shorter path.
    if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return IdentityOf(status);
}

}  // namespace palvero
