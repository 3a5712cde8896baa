/*
 * Works out where one user's recovery copies live, names new ones, and finds, reads back and
 * removes those left by programs that ended. Listing opens the folder, clears leftover temporary
 * files, and passes each copy through a lock check, a journal summary and an owner check before
 * offering it. The paths it returns are what reading and removing take later; both split the path
 * and open its folder anew, so nothing stays open between calls. Files are looked up by name
 * relative to the opened folder's descriptor.
 */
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
#include <string>

#include "recovery/recovery_file.h"

namespace palvero {
namespace {

constexpr char kSuffix[] = ".journal";
constexpr char kTemporarySuffix[] = ".journal.tmp";
constexpr int kReadFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// An absolute HOME wins; otherwise the effective user's passwd entry is asked. Empty when neither
// gives an absolute path.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    const passwd* entry = ::getpwuid(::geteuid());
    if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') {
        return entry->pw_dir;
    }
    return std::string();
}

// The text must be longer than the ending: a file called just ".journal.tmp" does not match
// kTemporarySuffix, ".7.journal.tmp" does.
bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

// Held and Unreadable are kept apart because the listing passes over a held copy silently but
// reports an unreadable one.
enum class CopyRead { Read, Held, Unreadable };

// The whole file `name` in `folder`, when it is a regular file of this
// user's that no running program holds (or `evenHeld`). Opened without
// waiting: a FIFO put there is refused at once.
CopyRead ReadCopy(int folder, const std::string& name, std::string& bytes, struct stat& st,
                  bool evenHeld = false) {
    const UniqueFd file(::openat(folder, name.c_str(), kReadFlags));
    // The checks are made on the open descriptor, so they hold for the very file that is read,
    // whatever happens to its name meanwhile.
    if (!file.Valid() || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid()) {
        return CopyRead::Unreadable;
    }
    if (!evenHeld && CopyIsHeld(file.Get())) return CopyRead::Held;
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.Get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return CopyRead::Unreadable;
        // The file became shorter after fstat: what was read is kept, and the resize below cuts
        // off the unfilled rest.
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return CopyRead::Read;
}

// The temporary file of a copy whose program ended while replacing it: a
// regular file of this user's that no program holds. Anything else is left.
void RemoveLeftover(int folder, const std::string& name) {
    const UniqueFd file(::openat(folder, name.c_str(), kReadFlags));
    struct stat st {};
    if (!file.Valid() || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid() || CopyIsHeld(file.Get())) {
        return;
    }
    ::unlinkat(folder, name.c_str(), 0);
}

// The folder of a copy's path, checked again, and the copy's name in it.
TrustedFolder FolderOf(const std::string& path, std::string& name) {
    // "/a/b/x.journal" gives the folder "/a/b" and the name "x.journal".
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    name = path.substr(slash + 1);
    return OpenTrustedFolder(path.substr(0, slash), /*create=*/false);
}

}  // namespace

std::string RecoveryFolderPath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return std::string(state) + "/palvero/recovery";
    const std::string home = HomeFolder();
    // An empty home is passed on as it is; appending to it would give a path under the root
    // folder.
    return home.empty() ? home : home + "/.local/state/palvero/recovery";
}

TrustedFolder OpenRecoveryFolder() {
    return OpenTrustedFolder(RecoveryFolderPath(), /*create=*/true);
}

std::string FallbackRecoveryFolderPath() {
    return "/var/tmp/palvero-" + std::to_string(::geteuid()) + "/recovery";
}

TrustedFolder OpenFallbackRecoveryFolder() {
    return OpenTrustedFolder(FallbackRecoveryFolderPath(), /*create=*/true);
}

std::string NewRecoveryCopyName(const RecoveryOwner& owner) {
    std::random_device random;
    // Two 32-bit draws make 64 bits, printed as 16 hex digits padded with zeros: pid 42, start
    // time 900 and bits 0x1f give "42-900-000000000000001f.journal".
    const unsigned long long bits = (static_cast<unsigned long long>(random()) << 32) | random();
    char name[96];
    std::snprintf(name, sizeof name, "%d-%llu-%016llx%s", static_cast<int>(owner.pid),
                  static_cast<unsigned long long>(owner.startTime), bits, kSuffix);
    return name;
}

RecoveryCopies ListAbandonedCopies(const std::string& path) {
    RecoveryCopies result;
    const TrustedFolder folder = OpenTrustedFolder(path, /*create=*/false);
    if (!folder.ok()) return result;
    // fdopendir takes over the descriptor it is given and closedir closes it, so "." is opened
    // separately and folder.fd stays usable for the lookups below.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(
        ::fdopendir(::openat(folder.fd.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
        ::closedir);
    if (!dir) return result;
    // All names are gathered before any file is touched, since the loop below removes files and
    // readdir need not cope with a folder changing under it.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir.get())) names.emplace_back(entry->d_name);
    for (const std::string& file : names) {
        // Temporary files of a copy being replaced start with a dot.
        if (file[0] == '.') {
            if (EndsWith(file, kTemporarySuffix)) RemoveLeftover(folder.fd.Get(), file);
            continue;
        }
        if (!EndsWith(file, kSuffix)) continue;
        const std::string copyPath = path + "/" + file;
        std::string bytes;
        struct stat st {};
        const CopyRead read = ReadCopy(folder.fd.Get(), file, bytes, st);
        // This program's own copy is caught here too: open file description locks conflict even
        // within one process when the file is opened again.
        if (read == CopyRead::Held) continue;
        if (read == CopyRead::Unreadable) {
            result.unreadable.push_back(copyPath);
            continue;
        }
        RecoveredText summary = ReadJournalSummary(bytes);
        if (!summary.ok()) {
            result.unreadable.push_back(copyPath);
            continue;
        }
        // A second sign, for a file system that does not keep locks.
        if (IsRunning(summary.owner)) continue;
        // Seconds and nanoseconds are added first and then cut to the clock's own tick, so copies
        // written within the same second still sort in order.
        const auto written = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(st.st_mtim.tv_sec) +
                std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
        result.copies.push_back({copyPath, std::move(summary.name), written});
    }
    std::sort(result.copies.begin(), result.copies.end(),
              [](const AbandonedCopy& a, const AbandonedCopy& b) { return a.written > b.written; });
    std::sort(result.unreadable.begin(), result.unreadable.end());
    return result;
}

RecoveredText ReadRecoveryCopy(const std::string& path) {
    std::string name;
    const TrustedFolder folder = FolderOf(path, name);
    std::string bytes;
    struct stat st {};
    // The folder is tested first, so its descriptor is used only when it was opened. The lock is
    // ignored here: a held copy is read as well.
    if (!folder.ok() ||
        ReadCopy(folder.fd.Get(), name, bytes, st, /*evenHeld=*/true) != CopyRead::Read) {
        RecoveredText unreadable;
        unreadable.failure = JournalFailure::Unreadable;
        return unreadable;
    }
    return ReplayJournal(bytes);
}

bool RemoveRecoveryCopy(const std::string& path) {
    std::string name;
    const TrustedFolder folder = FolderOf(path, name);
    if (!folder.ok()) return false;
    // A copy already gone counts as removed, and the folder is still synced. False can therefore
    // also mean that the name is gone but the sync failed.
    if (::unlinkat(folder.fd.Get(), name.c_str(), 0) != 0 && errno != ENOENT) return false;
    // Made durable, so that a crash cannot bring back a copy given up.
    return ::fsync(folder.fd.Get()) == 0;
}

}  // namespace palvero
