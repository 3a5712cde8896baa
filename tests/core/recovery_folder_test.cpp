#include "recovery/recovery_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "real_files.h"
#include "recovery/recovery_file.h"
#include "recovery/recovery_journal.h"
#include "recovery/recovery_writer.h"
#include "text/memory_editing_area.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Sets an environment variable (or unsets it, for nullopt) for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }

private:
    mode_t old_;
};

// The recovery folder's path once it is ready; empty when it was refused.
std::string OpenedFolder() {
    const palvero::TrustedFolder folder = palvero::OpenRecoveryFolder();
    EXPECT_TRUE(folder.ok()) << folder.path;
    return folder.ok() ? folder.path : std::string();
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

class RecoveryFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/palvero-recovery-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }

    // Writes a journal of `lines` under `name` into `folder`, as the
    // program does, for the owner given.
    std::string WriteCopy(const std::string& folder, const palvero::RecoveryOwner& owner,
                          const std::string& name, const Lines& lines) {
        const std::string file = palvero::NewRecoveryCopyName(owner);
        auto sink = std::make_unique<palvero::RecoveryFile>(folder, file);
        const std::string path = sink->Path();
        palvero::RecoveryWriter writer(std::move(sink));
        palvero::MemoryEditingArea area;
        palvero::RecoveryJournal journal(owner);
        journal.SetName(name);
        area.SetObserver(&journal);
        area.SetAllLines(lines);
        writer.HandOver(journal.TakePending());
        area.Add("ostatnia");
        writer.HandOver(journal.TakePending());
        EXPECT_TRUE(writer.Flush());
        return path;
    }

    std::string root;
};

// XDG_STATE_HOME when it is an absolute path, ~/.local/state otherwise.
TEST_F(RecoveryFolder, PathFollowsXdgStateHome) {
    struct Row {
        std::optional<std::string> state;
        std::string expected;
    };
    const Row rows[] = {
        {"/var/tmp/stan", "/var/tmp/stan/palvero/recovery"},
        {std::nullopt, "/home/ala/.local/state/palvero/recovery"},
        {"", "/home/ala/.local/state/palvero/recovery"},
        {"relative/state", "/home/ala/.local/state/palvero/recovery"},
    };
    const ScopedEnv home("HOME", "/home/ala");
    for (const Row& row : rows) {
        const ScopedEnv state("XDG_STATE_HOME", row.state);
        EXPECT_EQ(palvero::RecoveryFolderPath(), row.expected) << row.state.value_or("(unset)");
    }
}

// The folders made on the way are 0700 and the copies 0600, whatever the
// umask lets through.
TEST_F(RecoveryFolder, PrivateWhateverTheUmask) {
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}, mode_t{0777}}) {
        SCOPED_TRACE("umask " + std::to_string(mask));
        const std::string home = root + "/home" + std::to_string(mask);
        ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
        const ScopedEnv homeEnv("HOME", home);
        const ScopedEnv state("XDG_STATE_HOME", std::nullopt);
        const ScopedUmask umask(mask);
        const std::string folder = OpenedFolder();
        EXPECT_EQ(folder, home + "/.local/state/palvero/recovery");
        for (const char* made : {"/.local", "/.local/state", "/.local/state/palvero",
                                 "/.local/state/palvero/recovery"}) {
            EXPECT_EQ(ModeOf(home + made), 0700u) << made;
        }
        const std::string copy = WriteCopy(folder, *palvero::ThisProcess(), "", Lines{"a"});
        EXPECT_EQ(ModeOf(copy), 0600u);
        // Opening again keeps it as it is.
        EXPECT_EQ(OpenedFolder(), folder);
        EXPECT_EQ(ModeOf(folder), 0700u);
    }
}

// A recovery folder that exists is used only when nobody else can have put
// anything in it; one that others may only read is made private.
TEST_F(RecoveryFolder, RefusesAFolderOthersCanWrite) {
    struct Row {
        const char* name;
        mode_t mode;
        bool link;
        bool used;
    };
    const Row rows[] = {
        {"private", 0700, false, true},
        {"readable by others", 0755, false, true},
        {"writable by the group", 0770, false, false},
        {"writable by others", 0703, false, false},
        {"a link to a private folder", 0700, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string state = root + "/" + std::to_string(&row - rows);
        const std::string target = state + (row.link ? "/elsewhere" : "/palvero/recovery");
        fs::create_directories(target);
        ASSERT_EQ(::chmod(target.c_str(), row.mode), 0);
        if (row.link) {
            fs::create_directories(state + "/palvero");
            fs::create_directory_symlink(target, state + "/palvero/recovery");
        }
        const ScopedEnv env("XDG_STATE_HOME", state);
        if (row.used) {
            EXPECT_EQ(OpenedFolder(), state + "/palvero/recovery");
            EXPECT_EQ(ModeOf(target), 0700u);
        } else {
            EXPECT_FALSE(palvero::OpenRecoveryFolder().ok());
            EXPECT_EQ(ModeOf(target), row.mode);
        }
    }
}

TEST_F(RecoveryFolder, RefusesAnotherUsersFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    const std::string folder = root + "/palvero/recovery";
    fs::create_directories(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    const ScopedEnv env("XDG_STATE_HOME", root);
    EXPECT_FALSE(palvero::OpenRecoveryFolder().ok());
}

// Every folder on the way must be one that no other user can change, as
// OpenSSH's StrictModes has it: owned by this user or root, and writable by
// no one else unless sticky. Links higher up are followed.
TEST_F(RecoveryFolder, TrustsOnlyAPathNoOneElseCanChange) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    struct Row {
        const char* name;
        mode_t mode;  // of the folder above the state folder
        uid_t owner;
        bool linked;  // the state folder reached through a link in it
        bool used;
    };
    const Row rows[] = {
        {"private", 0755, 0, false, true},
        {"another user's folder higher up", 0755, 65534, false, false},
        {"writable by the group higher up", 0775, 0, false, false},
        {"writable by all higher up", 0777, 0, false, false},
        {"sticky and writable by all, as /tmp", 01777, 0, false, true},
        {"sticky, but another user's", 01777, 65534, false, false},
        {"a link higher up", 0755, 0, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string above = root + "/" + std::to_string(&row - rows);
        fs::create_directories(above + "/real");
        std::string state = above + "/real";
        if (row.linked) {
            fs::create_directory_symlink(above + "/real", above + "/link");
            state = above + "/link";
        }
        ASSERT_EQ(::chmod(above.c_str(), row.mode), 0);
        ASSERT_EQ(::chown(above.c_str(), row.owner, row.owner), 0);
        const ScopedEnv env("XDG_STATE_HOME", state);
        const palvero::TrustedFolder folder = palvero::OpenRecoveryFolder();
        EXPECT_EQ(folder.ok(), row.used);
        EXPECT_EQ(folder.fd.Valid(), row.used);
        // Nothing is made under a folder that is refused.
        EXPECT_EQ(fs::exists(above + "/real/palvero"), row.used);
        // Refused, the folder lists nothing even if copies are there.
        if (!row.used) {
            const std::string inside = above + "/real/palvero/recovery";
            fs::create_directories(inside);
            WriteCopy(inside, {1, 1, "boot"}, "/podrzucony.txt", Lines{"x"});
            EXPECT_TRUE(palvero::ListAbandonedCopies(inside).copies.empty());
        }
    }
}

// A FIFO or a link planted in the folder, under any name the program may
// open (a copy's, a copy's temporary file's), never makes it wait: the
// start lists them as unreadable and the writer puts its own files in
// their place. A temporary file that an ended program left is removed; one
// that a running program holds, or that is not a regular file, is not.
TEST_F(RecoveryFolder, NothingPlantedBlocks) {
    const ScopedEnv env("XDG_STATE_HOME", root);
    const std::string folder = OpenedFolder();
    const auto plant = [&](const std::string& name) {
        ASSERT_EQ(::mkfifo((folder + "/" + name).c_str(), 0600), 0) << name;
    };
    plant("fifo.journal");
    plant(".fifo.journal.tmp");
    plant("copy.journal");
    plant(".copy.journal.tmp");
    fs::create_symlink(folder + "/fifo.journal", folder + "/link.journal");
    fs::create_symlink("/etc/hostname", folder + "/.link.journal.tmp");
    std::ofstream(folder + "/.1-2-left.journal.tmp") << "PALVREC\n";
    const std::string held = folder + "/.3-4-held.journal.tmp";
    std::ofstream(held) << "PALVREC\n";
    const palvero::UniqueFd holder(::open(held.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(palvero::HoldCopyLock(holder.Get()));

    const real_files::MustNotBlock guard;
    const palvero::RecoveryCopies listed = palvero::ListAbandonedCopies(folder);
    EXPECT_TRUE(listed.copies.empty());
    EXPECT_EQ(listed.unreadable,
              (std::vector<std::string>{folder + "/copy.journal", folder + "/fifo.journal",
                                        folder + "/link.journal"}));
    EXPECT_FALSE(fs::exists(folder + "/.1-2-left.journal.tmp"));
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::is_fifo(folder + "/.fifo.journal.tmp"));
    EXPECT_TRUE(fs::is_symlink(folder + "/.link.journal.tmp"));

    palvero::RecoveryFile file(folder, "copy.journal");
    palvero::RecoveryJournal journal(*palvero::ThisProcess());
    palvero::MemoryEditingArea area;
    area.SetObserver(&journal);
    area.Add("a");
    ASSERT_TRUE(file.Replace(journal.TakePending().chunks));
    area.Add("b");
    ASSERT_TRUE(file.Append(journal.TakePending().chunks));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder + "/copy.journal")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "/.copy.journal.tmp")));
    EXPECT_EQ(palvero::ReadRecoveryCopy(folder + "/copy.journal").lines.ToStrings(),
              area.AllLines());
    area.SetObserver(nullptr);
}

// A program killed outright leaves its copy, which is offered with its name
// and text; the copy of a program that still runs (this one) is not, and a
// pid now used by another process or from another boot does not keep a copy
// from being offered. Copies that cannot be read are named and kept.
TEST_F(RecoveryFolder, ListsTheCopiesOfProgramsThatEnded) {
    const ScopedEnv env("XDG_STATE_HOME", root);
    const std::string folder = OpenedFolder();

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child writes its copy as the program would, says so and waits
        // to be killed.
        try {
            WriteCopy(folder, *palvero::ThisProcess(), "/home/ala/zabity.txt",
                      Lines{"Zabity",
                            "w \xb3\xf3\xbf"
                            "ku",
                            ""});
            const char byte = 1;
            if (::write(ready[1], &byte, 1) != 1) _exit(1);
        } catch (...) {
        }
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    const ssize_t got = ::read(ready[0], &byte, 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    // Left unreaped, a zombie, as a killed program is until its parent
    // waits for it: it does not run any more.
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    struct Reaper {
        pid_t child;
        ~Reaper() { ::waitpid(child, nullptr, 0); }
    } reaper{child};
    ASSERT_EQ(got, 1) << "the child could not write its copy";

    const palvero::RecoveryOwner self = *palvero::ThisProcess();
    WriteCopy(folder, self, "/home/ala/zywy.txt", Lines{"a"});
    palvero::RecoveryOwner reused = self;
    ++reused.startTime;
    const std::string reusedPath = WriteCopy(folder, reused, "/reused.txt", Lines{"b"});
    palvero::RecoveryOwner otherBoot = self;
    otherBoot.bootId = "another-boot";
    const std::string otherBootPath = WriteCopy(folder, otherBoot, "/boot.txt", Lines{"c"});
    // Newest first, by the copies' last write.
    const timespec older[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, otherBootPath.c_str(), older, 0), 0);

    std::ofstream(folder + "/garbage.journal") << "not a journal";
    std::ofstream(folder + "/.hidden.journal.tmp") << "a copy being replaced";
    std::ofstream(folder + "/notes.txt") << "not ours";
    std::string headerOnly;
    {
        std::ifstream copy(reusedPath, std::ios::binary);
        headerOnly.assign(std::istreambuf_iterator<char>(copy), {});
        // The magic, the owner record and the start of the name record.
        headerOnly.resize(60);
        std::ofstream(folder + "/headeronly.journal", std::ios::binary) << headerOnly;
    }

    const palvero::RecoveryCopies listed = palvero::ListAbandonedCopies(folder);
    std::vector<std::string> names;
    for (const palvero::AbandonedCopy& copy : listed.copies) names.push_back(copy.name);
    ASSERT_EQ(names.size(), 3u) << ::testing::PrintToString(names);
    EXPECT_EQ(names.back(), "/boot.txt");
    EXPECT_EQ(std::count(names.begin(), names.end(), "/home/ala/zabity.txt"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "/reused.txt"), 1);
    EXPECT_GE(listed.copies[0].written, listed.copies[1].written);
    EXPECT_EQ(listed.unreadable, (std::vector<std::string>{folder + "/garbage.journal",
                                                           folder + "/headeronly.journal"}));
    EXPECT_TRUE(fs::exists(folder + "/garbage.journal"));

    for (const palvero::AbandonedCopy& copy : listed.copies) {
        if (copy.name != "/home/ala/zabity.txt") continue;
        const palvero::RecoveredText text = palvero::ReadRecoveryCopy(copy.path);
        EXPECT_EQ(text.name, copy.name);
        EXPECT_EQ(text.owner.pid, child);
        EXPECT_EQ(text.lines.ToStrings(), (Lines{"Zabity",
                                                 "w \xb3\xf3\xbf"
                                                 "ku",
                                                 "ostatnia", ""}));
    }
    EXPECT_EQ(palvero::ReadRecoveryCopy(folder + "/garbage.journal").failure,
              palvero::JournalFailure::NotAJournal);

    // Restored or given up, a copy is offered no more.
    EXPECT_TRUE(palvero::RemoveRecoveryCopy(listed.copies[0].path));
    EXPECT_EQ(palvero::ListAbandonedCopies(folder).copies.size(), 2u);
}

// A copy is offered only once no program holds its lock, whatever its
// owner record says: the owner may be in a PID namespace this process
// cannot see. Its temporary file while it is replaced is held too.
TEST_F(RecoveryFolder, HeldCopyIsNotListed) {
    const ScopedEnv env("XDG_STATE_HOME", root);
    const std::string folder = OpenedFolder();
    palvero::RecoveryOwner unseen = *palvero::ThisProcess();
    ++unseen.startTime;
    {
        palvero::RecoveryFile file(folder, palvero::NewRecoveryCopyName(unseen));
        palvero::RecoveryJournal journal(unseen);
        palvero::MemoryEditingArea area;
        area.SetObserver(&journal);
        area.Add("trzymany");
        ASSERT_TRUE(file.Replace(journal.TakePending().chunks));
        EXPECT_TRUE(palvero::ListAbandonedCopies(folder).copies.empty());
        EXPECT_TRUE(palvero::ListAbandonedCopies(folder).unreadable.empty());
    }
    EXPECT_EQ(palvero::ListAbandonedCopies(folder).copies.size(), 1u);
}

// Saving, "Nie" and a normal end remove the copy.
TEST_F(RecoveryFolder, DiscardRemovesTheCopy) {
    const ScopedEnv env("XDG_STATE_HOME", root);
    const std::string folder = OpenedFolder();
    const palvero::RecoveryOwner self = *palvero::ThisProcess();
    auto sink = std::make_unique<palvero::RecoveryFile>(folder, palvero::NewRecoveryCopyName(self));
    const std::string path = sink->Path();
    palvero::RecoveryWriter writer(std::move(sink));
    palvero::RecoveryJournal journal(self);
    palvero::MemoryEditingArea area;
    area.SetObserver(&journal);
    area.Add("a");
    writer.HandOver(journal.TakePending());
    ASSERT_TRUE(writer.Flush());
    EXPECT_TRUE(fs::exists(path));
    journal.Reset();
    writer.Discard();
    ASSERT_TRUE(writer.Flush());
    EXPECT_FALSE(fs::exists(path));
    // The next change starts a new copy under the same name.
    area.Add("b");
    writer.HandOver(journal.TakePending());
    ASSERT_TRUE(writer.Flush());
    EXPECT_EQ(palvero::ReadRecoveryCopy(path).lines.ToStrings(), area.AllLines());
    EXPECT_EQ(fs::directory_iterator(folder)->path().string(), path);
}

}  // namespace
