#pragma once

// Real files for the tests of saving and opening: a folder of the test's
// own, what a folder holds, and children that run a test of this binary as
// another user or with a preloaded fault library.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace real_files {

// A file's bytes, or "<missing>" when it cannot be read.
inline std::string ReadBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "<missing>";
    std::string bytes;
    char buffer[1 << 16];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, got);
    ::close(fd);
    return bytes;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())) << path;
    ::close(fd);
}

inline mode_t Umask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The extended attributes of a name (not following a link), as name=value.
inline std::map<std::string, std::string> Attributes(const std::string& path) {
    std::map<std::string, std::string> attributes;
    char names[4096];
    const ssize_t size = ::llistxattr(path.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < size;) {
        const std::string name(names + at);
        at += static_cast<ssize_t>(name.size()) + 1;
        char value[4096];
        const ssize_t got = ::lgetxattr(path.c_str(), name.c_str(), value, sizeof value);
        attributes[name] =
            got < 0 ? "<unreadable>" : std::string(value, static_cast<std::size_t>(got));
    }
    return attributes;
}

// What a name in a folder is, as far as a save may change it.
struct Entry {
    mode_t type = 0;
    std::string linkTarget;
    ino_t inode = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    nlink_t links = 0;
    std::string bytes;  // of a regular file
    std::map<std::string, std::string> attributes;
    bool operator==(const Entry&) const = default;
};

// For readable failures.
inline void PrintTo(const Entry& entry, std::ostream* out) {
    *out << "{type " << std::oct << entry.type << " mode " << entry.mode << std::dec << " inode "
         << entry.inode << " owner " << entry.owner << ":" << entry.group << " links "
         << entry.links;
    if (!entry.linkTarget.empty()) *out << " -> " << entry.linkTarget;
    if (entry.type == S_IFREG) {
        *out << " " << entry.bytes.size() << " bytes \"" << entry.bytes.substr(0, 24) << "\"";
    }
    for (const auto& [name, value] : entry.attributes)
        *out << " " << name << "(" << value.size() << ")";
    *out << "}";
}

// Every name under a folder (links not followed), by its path from there.
using Snapshot = std::map<std::string, Entry>;

inline void AddToSnapshot(const std::string& root, const std::string& relative, Snapshot& into) {
    DIR* dir = ::opendir((root + relative).c_str());
    if (dir == nullptr) return;
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = relative + "/" + name;
        const std::string full = root + path;
        struct stat status {};
        if (::lstat(full.c_str(), &status) != 0) continue;
        Entry entry;
        entry.type = status.st_mode & S_IFMT;
        entry.inode = status.st_ino;
        entry.mode = status.st_mode & 07777;
        entry.owner = status.st_uid;
        entry.group = status.st_gid;
        entry.links = status.st_nlink;
        if (S_ISLNK(status.st_mode)) {
            char target[4096];
            const ssize_t got = ::readlink(full.c_str(), target, sizeof target);
            if (got > 0) entry.linkTarget.assign(target, static_cast<std::size_t>(got));
        } else {
            entry.attributes = Attributes(full);
        }
        if (S_ISREG(status.st_mode)) entry.bytes = ReadBytes(full);
        into[path] = entry;
        if (S_ISDIR(status.st_mode)) AddToSnapshot(root, path, into);
    }
    ::closedir(dir);
}

inline Snapshot Take(const std::string& root) {
    Snapshot snapshot;
    AddToSnapshot(root, "", snapshot);
    return snapshot;
}

inline std::vector<std::string> Names(const Snapshot& snapshot) {
    std::vector<std::string> names;
    for (const auto& [name, entry] : snapshot) names.push_back(name);
    return names;
}

// A folder of the test's own under the test temporary folder, removed with
// everything in it (a tmpfs mounted in it first).
class TestFolder {
public:
    TestFolder() {
        std::string pattern = ::testing::TempDir() + "palvero-files-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TestFolder() {
        for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) {
            ::umount2(it->c_str(), MNT_DETACH);
        }
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    bool Valid() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // A tmpfs of the given size ("64k") at a new folder of that name.
    bool MountSmallDisk(const std::string& name, const std::string& size) {
        const std::string point = *this / name;
        ::mkdir(point.c_str(), 0755);
        const std::string options = "size=" + size;
        if (::mount("tmpfs", point.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
        mounts_.push_back(point);
        return true;
    }

private:
    std::string path_;
    std::vector<std::string> mounts_;
};

// Kills the test with SIGALRM should a call wait that must not: a blocking
// open of a FIFO is the fault such tests look for.
class MustNotBlock {
public:
    MustNotBlock() { ::alarm(20); }
    ~MustNotBlock() { ::alarm(0); }
};

inline std::string SelfPath() {
    char path[4096];
    const ssize_t got = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return got > 0 ? std::string(path, static_cast<std::size_t>(got)) : std::string();
}

struct ChildRun {
    int status = -1;
    std::string output;
    bool Passed() const {
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
               output.find("[  PASSED  ] 1 test") != std::string::npos;
    }
};

// Runs one DISABLED_ test of this binary in a child process, behind the
// given command (e.g. setpriv and its options) and with the given
// environment added.
inline ChildRun RunTestInChild(const std::string& test, const std::vector<std::string>& before,
                               const std::vector<std::pair<std::string, std::string>>& environment,
                               const std::string& outputFile) {
    std::vector<std::string> arguments = before;
    arguments.push_back(SelfPath());
    arguments.push_back("--gtest_filter=" + test);
    arguments.push_back("--gtest_also_run_disabled_tests");
    ChildRun run;
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    if (child < 0) return run;
    ::waitpid(child, &run.status, 0);
    run.output = ReadBytes(outputFile);
    return run;
}

inline std::string FindProgram(const std::string& name) {
    for (const char* folder : {"/usr/bin/", "/bin/", "/usr/sbin/", "/sbin/"}) {
        const std::string path = folder + name;
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return "";
}

}  // namespace real_files
