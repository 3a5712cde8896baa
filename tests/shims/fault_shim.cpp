// A library preloaded into a test process (LD_PRELOAD) to make the file
// system fail in ways a real disk does but a test cannot provoke at will.
// It touches only files whose path contains PALVERO_FAULT_PATH; everything
// else goes straight to the C library. PALVERO_FAULT names the fault:
//
//   short   the first write() writes half its bytes, later ones write none
//           (returning 0, with no error), as a disk filling up can
//   write   every write() fails with EIO
//   fsync   fsync() and fdatasync() fail with EIO
//   close   close() fails with EIO after closing the file, as NFS can
//   rename  rename() and renameat() onto such a path fail with EIO
//   dirsync fsync() and fdatasync() of such a folder fail with EIO, as a
//           disk failing to write the folder's blocks does
//   writeback sync_file_range() fails with EIO, as on file systems that
//           do not take it
//   stall   the first write() or pwrite() writes half its bytes, then the
//           process stops itself (SIGSTOP) for the test to kill it there:
//           a save killed mid-write
//
// pwrite() fails as write() does, for the saves that write a file in place.
//
// Used by tests only; never installed.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool FaultIs(const char* name) {
    const char* fault = getenv("PALVERO_FAULT");
    return fault != nullptr && strcmp(fault, name) == 0;
}

bool PathMatches(const char* path) {
    const char* pattern = getenv("PALVERO_FAULT_PATH");
    return path != nullptr && pattern != nullptr && *pattern != '\0' &&
           strstr(path, pattern) != nullptr;
}

// The path of an open file, as /proc tells it.
bool FdPath(int fd, char (&path)[PATH_MAX]) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    using Readlink = ssize_t (*)(const char*, char*, size_t);
    static const Readlink realReadlink = Next<Readlink>("readlink");
    const ssize_t n = realReadlink(link, path, PATH_MAX - 1);
    if (n <= 0) return false;
    path[n] = '\0';
    return true;
}

bool FdMatches(int fd) {
    char path[PATH_MAX];
    return FdPath(fd, path) && PathMatches(path);
}

// A name relative to a folder descriptor, as the *at() calls take it.
bool AtMatches(int folder, const char* name) {
    if (PathMatches(name)) return true;
    char path[PATH_MAX];
    if (folder == AT_FDCWD || name == nullptr || name[0] == '/' || !FdPath(folder, path)) {
        return false;
    }
    const size_t length = strlen(path);
    snprintf(path + length, PATH_MAX - length, "/%s", name);
    return PathMatches(path);
}

bool IsFolder(int fd) {
    struct stat status;
    return fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

// Whether a sync of this descriptor is to fail.
bool SyncFails(int fd) {
    if (FaultIs("fsync")) return FdMatches(fd);
    return FaultIs("dirsync") && IsFolder(fd) && FdMatches(fd);
}

// Whether the short write has given its half already.
bool shortWriteDone = false;

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
    using Write = ssize_t (*)(int, const void*, size_t);
    static const Write realWrite = Next<Write>("write");
    if (size > 1 && FaultIs("stall") && FdMatches(fd)) {
        const ssize_t wrote = realWrite(fd, data, size / 2);
        raise(SIGSTOP);
        return wrote;
    }
    if (size > 0 && (FaultIs("short") || FaultIs("write")) && FdMatches(fd)) {
        if (FaultIs("write")) {
            errno = EIO;
            return -1;
        }
        if (shortWriteDone) return 0;
        shortWriteDone = true;
        return realWrite(fd, data, size / 2 > 0 ? size / 2 : 1);
    }
    return realWrite(fd, data, size);
}

namespace {

// pwrite() and pwrite64() are one function where off_t has 64 bits.
ssize_t FaultyPwrite(int fd, const void* data, size_t size, off_t offset, const char* real) {
    using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
    const Pwrite realPwrite = Next<Pwrite>(real);
    if (size > 1 && FaultIs("stall") && FdMatches(fd)) {
        const ssize_t wrote = realPwrite(fd, data, size / 2, offset);
        raise(SIGSTOP);
        return wrote;
    }
    if (size > 0 && (FaultIs("short") || FaultIs("write")) && FdMatches(fd)) {
        if (FaultIs("write")) {
            errno = EIO;
            return -1;
        }
        if (shortWriteDone) return 0;
        shortWriteDone = true;
        return realPwrite(fd, data, size / 2 > 0 ? size / 2 : 1, offset);
    }
    return realPwrite(fd, data, size, offset);
}

}  // namespace

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    return FaultyPwrite(fd, data, size, offset, "pwrite");
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset) {
    return FaultyPwrite(fd, data, size, offset, "pwrite64");
}

int fsync(int fd) {
    using Sync = int (*)(int);
    static const Sync realFsync = Next<Sync>("fsync");
    if (SyncFails(fd)) {
        errno = EIO;
        return -1;
    }
    return realFsync(fd);
}

int sync_file_range(int fd, off_t from, off_t count, unsigned int flags) {
    using Range = int (*)(int, off_t, off_t, unsigned int);
    static const Range realRange = Next<Range>("sync_file_range");
    if (FaultIs("writeback") && FdMatches(fd)) {
        errno = EIO;
        return -1;
    }
    return realRange(fd, from, count, flags);
}

int fdatasync(int fd) {
    using Sync = int (*)(int);
    static const Sync realFdatasync = Next<Sync>("fdatasync");
    if (SyncFails(fd)) {
        errno = EIO;
        return -1;
    }
    return realFdatasync(fd);
}

int close(int fd) {
    using Close = int (*)(int);
    static const Close realClose = Next<Close>("close");
    const bool fail = FaultIs("close") && FdMatches(fd);
    const int result = realClose(fd);
    if (fail && result == 0) {
        errno = EIO;
        return -1;
    }
    return result;
}

int rename(const char* from, const char* to) noexcept {
    using Rename = int (*)(const char*, const char*);
    static const Rename realRename = Next<Rename>("rename");
    if (FaultIs("rename") && PathMatches(to)) {
        errno = EIO;
        return -1;
    }
    return realRename(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept {
    using Renameat = int (*)(int, const char*, int, const char*);
    static const Renameat realRenameat = Next<Renameat>("renameat");
    if (FaultIs("rename") && AtMatches(toDir, to)) {
        errno = EIO;
        return -1;
    }
    return realRenameat(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) noexcept {
    using Renameat2 = int (*)(int, const char*, int, const char*, unsigned);
    static const Renameat2 realRenameat2 = Next<Renameat2>("renameat2");
    if (FaultIs("rename") && AtMatches(toDir, to)) {
        errno = EIO;
        return -1;
    }
    return realRenameat2(fromDir, from, toDir, to, flags);
}

}  // extern "C"
