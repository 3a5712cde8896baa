// Replacing a file's contents on real file systems: links of every shape,
// hard links, files that are not files, owners, modes, extended attributes,
// a full disk, and a folder that cannot be synced. Each case is checked
// against the whole folder it lives in: the file the kernel names has the
// new bytes and kept what it was, and nothing else changed or was left.
#include "files/file_replace.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>

#include "real_files.h"

namespace {

using palvero::ReplaceFailure;
using palvero::ReplaceMethod;
using namespace real_files;

// The bytes handed over in pieces, as the page text file writer does.
palvero::BytesProducer Pieces(const std::string& bytes, std::size_t piece = 7) {
    // The producer keeps a reference to the string, so the string must outlive it; only the piece
    // size is copied. With 20 bytes and a piece of 7 it puts 7, 7 and 6 bytes, as substr shortens
    // the last piece. An empty string puts nothing and still counts as success.
    return [&bytes, piece](const std::function<bool(std::string_view)>& put) {
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            // A false from the receiver ends the run at once and is passed on, so no later piece
            // follows one that was refused.
            if (!put(std::string_view(bytes).substr(at, piece))) return false;
        }
        return true;
    };
}

// Saves without backup records, since the third argument is left out. The guard is a local, so it
// stays in force until the outcome has been built.
palvero::ReplaceOutcome Save(const std::string& path, const std::string& bytes) {
    MustNotBlock guard;
    return palvero::ReplaceFileContents(path, Pieces(bytes));
}

// Tests compare these words rather than the enum values, so a mismatch prints a readable name.
// There is no default branch, which lets the compiler warn when a new failure has no case here.
const char* FailureName(ReplaceFailure failure) {
    switch (failure) {
        case ReplaceFailure::None:
            return "None";
        case ReplaceFailure::NotRegularFile:
            return "NotRegularFile";
        case ReplaceFailure::ReadOnly:
            return "ReadOnly";
        case ReplaceFailure::LinkLoop:
            return "LinkLoop";
        case ReplaceFailure::NoFolder:
            return "NoFolder";
        case ReplaceFailure::CannotRead:
            return "CannotRead";
        case ReplaceFailure::CannotCreate:
            return "CannotCreate";
        case ReplaceFailure::WriteFailed:
            return "WriteFailed";
        case ReplaceFailure::SyncFailed:
            return "SyncFailed";
        case ReplaceFailure::RenameFailed:
            return "RenameFailed";
        case ReplaceFailure::RestoreFailed:
            return "RestoreFailed";
    }
    // Reached only by a value that none of the cases lists.
    return "?";
}

// Whatever is not Rename reads as "Copy", so a third method would need a branch of its own here.
const char* MethodName(ReplaceMethod method) {
    return method == ReplaceMethod::Rename ? "Rename" : "Copy";
}

// Paths are relative to the current directory, and mkdir makes one level at a time, so a parent
// must be listed before its children. A failed ASSERT leaves only this helper; the caller has to
// look at HasFatalFailure.
void MakeFolders(std::initializer_list<const char*> folders) {
    for (const char* folder : folders) ASSERT_EQ(::mkdir(folder, 0755), 0) << folder;
}

// The target is stored as plain text and need not exist. A relative one is resolved from the
// folder that holds the link, not from the current directory.
void Link(const std::string& target, const std::string& name) {
    ASSERT_EQ(::symlink(target.c_str(), name.c_str()), 0) << name;
}

// A chain of `count` links to "chain-end.txt": "chain-1" is the first.
void LinkChain(int count) {
    for (int i = 1; i <= count; ++i) {
        // LinkChain(3) makes chain-1 -> chain-2, chain-2 -> chain-3 and chain-3 -> chain-end.txt,
        // so opening chain-1 follows exactly `count` links.
        Link(i == count ? "chain-end.txt" : "chain-" + std::to_string(i + 1),
             "chain-" + std::to_string(i));
    }
}

// An ACL granting user 1234 read and write: the xattr a rename would drop.
std::string AccessAcl() {
    // Built by hand in the layout of the system.posix_acl_access attribute: a 4-byte version, then
    // 8 bytes for each entry, here 4 + 5 * 8 = 44 bytes. The entries must stay in this tag order,
    // and the mask is required because a named user is present.
    std::string acl;
    const auto add32 = [&acl](std::uint32_t value) {
        acl.append(reinterpret_cast<char*>(&value), 4);
    };
    // Permissions are the usual bits, so 6 is read and write and 4 is read. The id matters only
    // for the named user; the other entries carry 0xFFFFFFFF, which means no id.
    const auto entry = [&](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
        acl.append(reinterpret_cast<char*>(&tag), 2);
        acl.append(reinterpret_cast<char*>(&permissions), 2);
        add32(id);
    };
    add32(2);                    // version
    entry(0x01, 6, 0xFFFFFFFF);  // owner
    entry(0x02, 6, 1234);        // user 1234
    entry(0x04, 4, 0xFFFFFFFF);  // group
    entry(0x10, 6, 0xFFFFFFFF);  // mask
    entry(0x20, 4, 0xFFFFFFFF);  // others
    return acl;
}

// The old text is shorter than the new one, so a size or a tail left over from the wrong version
// shows up in the comparisons.
const std::string kOld = "stary tekst\r\n";
const std::string kNew =
    "<------------------>\r\n<- Strona nr: 000 ->\r\n<------------------>\r\nL1\r\n";

// One row of the table that FileSystemCases walks through: how to lay out the folder, and what the
// save must answer.
struct Case {
    const char* name;
    // Makes the files in the current directory (the case's folder); gives
    // the path to save to and the file that must get the bytes, or a
    // reason the machine refuses the case.
    std::function<void(std::string& path, std::string& real, std::string& skip)> setUp;
    ReplaceFailure failure;
    // Compared only when the save is expected to succeed; in rows that fail, the value has no
    // effect.
    ReplaceMethod method;
};

// Each setUp runs inside a fresh folder of its own, so rows can reuse names such as 00012.txt and
// use relative paths throughout.
const Case kCases[] = {
    {"plain file",
     [](std::string& path, std::string& real, std::string&) {
         WriteBytes("00012.txt", kOld);
         path = real = "00012.txt";
     },
     ReplaceFailure::None, ReplaceMethod::Rename},
    {"new file",
     [](std::string& path, std::string& real, std::string&) { path = real = "nowy.txt"; },
     ReplaceFailure::None, ReplaceMethod::Rename},
    {"link in a linked folder, resolved from the folder the kernel reaches",
     [](std::string& path, std::string& real, std::string&) {
         MakeFolders({"home", "srv", "srv/teksty", "srv/archiwum", "home/archiwum"});
         Link("../srv/teksty", "home/teksty");
         // The kernel takes home/teksty to srv/teksty and resolves this link from there, which
         // gives srv/archiwum/00012.txt. Joining the text to home/teksty instead would give
         // home/archiwum/00012.txt, the decoy written below.
         Link("../archiwum/00012.txt", "srv/teksty/biezacy.txt");
         WriteBytes("srv/archiwum/00012.txt", kOld);
         // Where the link's text leads when read as text: never written.
         WriteBytes("home/archiwum/00012.txt", "wabik\r\n");
         path = "home/teksty/biezacy.txt";
         real = "srv/archiwum/00012.txt";
     },
     ReplaceFailure::None, ReplaceMethod::Rename},
    {"chain of relative and absolute links",
     [](std::string& path, std::string& real, std::string&) {
         MakeFolders({"a", "a/b"});
         WriteBytes("a/real.txt", kOld);
         char here[4096];
         ASSERT_NE(::getcwd(here, sizeof here), nullptr);
         // The absolute link needs the real current directory in its text. The chain then runs
         // first -> a/b/second -> a/b/third -> a/real.txt, each relative step counted from a/b.
         Link(std::string(here) + "/a/b/second", "first");
         Link("../../a/b/third", "a/b/second");
         Link("../real.txt", "a/b/third");
         path = "first";
         real = "a/real.txt";
     },
     ReplaceFailure::None, ReplaceMethod::Rename},
    {"40 links, as many as the kernel follows",
     [](std::string& path, std::string& real, std::string&) {
         WriteBytes("chain-end.txt", kOld);
         LinkChain(40);
         path = "chain-1";
         real = "chain-end.txt";
     },
     ReplaceFailure::None, ReplaceMethod::Rename},
    {"41 links, one more than the kernel follows",
     [](std::string& path, std::string& real, std::string&) {
         WriteBytes("chain-end.txt", kOld);
         // The file at the end exists and can be written, so the number of links is the only
         // reason for this save to fail.
         LinkChain(41);
         path = "chain-1";
         real = "chain-end.txt";
     },
     ReplaceFailure::LinkLoop, ReplaceMethod::Rename},
    {"dangling link gets the file it names",
     [](std::string& path, std::string& real, std::string&) {
         MakeFolders({"teksty"});
         // The folder exists but the file does not, so the row is checked as a new file:
         // teksty/00013.txt must appear while the link itself stays as it was.
         Link("teksty/00013.txt", "nowy-link.txt");
         path = "nowy-link.txt";
         real = "teksty/00013.txt";
     },
     ReplaceFailure::None, ReplaceMethod::Rename},
    {"dangling link into a missing folder",
     [](std::string& path, std::string& real, std::string&) {
         Link("brak/00013.txt", "link.txt");
         path = "link.txt";
         real = "brak/00013.txt";
     },
     ReplaceFailure::NoFolder, ReplaceMethod::Rename},
    {"loop of links",
     [](std::string& path, std::string& real, std::string&) {
         Link("B", "A");
         Link("A", "B");
         // lstat looks at the link A itself and succeeds, so the file counts as existing; the
         // expected failure is what keeps the row out of the stat comparison.
         path = real = "A";
     },
     ReplaceFailure::LinkLoop, ReplaceMethod::Rename},
    {"hard link: both names see the new bytes",
     [](std::string& path, std::string& real, std::string&) {
         WriteBytes("00012.txt", kOld);
         // Two names now share one inode. A rename would give the new bytes to one name only and
         // leave the other with the old ones, hence the Copy method in this row.
         ASSERT_EQ(::link("00012.txt", "kopia-twarda.txt"), 0);
         path = real = "00012.txt";
     },
     ReplaceFailure::None, ReplaceMethod::Copy},
    {"name of 255 bytes",
     [](std::string& path, std::string& real, std::string&) {
         // 251 + 4 = 255 bytes, the longest name common Linux file systems take, so a temporary
         // name formed by adding to this one would be refused.
         path = real = std::string(251, 'n') + ".txt";
         WriteBytes(path, kOld);
     },
     ReplaceFailure::None, ReplaceMethod::Rename},
    {"name that is not UTF-8",
     [](std::string& path, std::string& real, std::string&) {
         // The byte 0xFF never occurs in UTF-8, so any step that decodes or converts the path
         // would fail or reach another name. The dot ends the last hex escape, as it is not a hex
         // digit.
         path = real = "tekst-\xff\xb3\xe6.txt";
         WriteBytes(path, kOld);
     },
     ReplaceFailure::None, ReplaceMethod::Rename},
    {"FIFO",
     [](std::string& path, std::string& real, std::string&) {
         // Opening a FIFO with nobody at the other end can wait forever, so its type has to be
         // found out without a blocking open.
         ASSERT_EQ(::mkfifo("kolejka", 0644), 0);
         path = real = "kolejka";
     },
     ReplaceFailure::NotRegularFile, ReplaceMethod::Rename},
    {"link to a FIFO",
     [](std::string& path, std::string& real, std::string&) {
         ASSERT_EQ(::mkfifo("kolejka", 0644), 0);
         // The link itself is no FIFO; the type that counts is that of the file the link leads to.
         Link("kolejka", "link");
         path = "link";
         real = "kolejka";
     },
     ReplaceFailure::NotRegularFile, ReplaceMethod::Rename},
    {"socket",
     [](std::string& path, std::string& real, std::string&) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strcpy(address.sun_path, "gniazdo");
         // Binding is what creates the socket file, and closing the descriptor does not remove it.
         // The relative name also keeps the address within the short sun_path field.
         ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         ::close(fd);
         path = real = "gniazdo";
     },
     ReplaceFailure::NotRegularFile, ReplaceMethod::Rename},
    {"device (a null device of our own)",
     [](std::string& path, std::string& real, std::string& skip) {
         path = real = "urzadzenie";
         // The node lives in the case's own folder, so a save that wrongly replaced it would harm
         // this copy and not the system's device.
         if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
             skip = "needs root (CAP_MKNOD) to make a device node";
         }
     },
     ReplaceFailure::NotRegularFile, ReplaceMethod::Rename},
    {"folder",
     [](std::string& path, std::string& real, std::string&) {
         MakeFolders({"teczka", "teczka/w-srodku"});
         path = real = "teczka";
     },
     ReplaceFailure::NotRegularFile, ReplaceMethod::Rename},
    {"path ending in a slash",
     [](std::string& path, std::string& real, std::string&) {
         WriteBytes("00012.txt", kOld);
         // A trailing slash demands a folder, so the kernel refuses this path although the file
         // without the slash exists.
         path = "00012.txt/";
         real = "00012.txt";
     },
     ReplaceFailure::NotRegularFile, ReplaceMethod::Rename},
    {"missing folder",
     [](std::string& path, std::string& real, std::string&) { path = real = "brak/00012.txt"; },
     ReplaceFailure::NoFolder, ReplaceMethod::Rename},
    {"extended attributes and an ACL are kept",
     [](std::string& path, std::string& real, std::string& skip) {
         path = real = "00012.txt";
         WriteBytes(path, kOld);
         // The second namespace is tried only when the first is refused, and one success is
         // enough, so the reason is set only if both calls fail.
         if (::setxattr(path.c_str(), "user.palvero", "tak", 3, 0) != 0 &&
             ::setxattr(path.c_str(), "trusted.palvero", "tak", 3, 0) != 0) {
             skip = "the file system here refuses user and trusted xattrs";
         }
         const std::string acl = AccessAcl();
         if (::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
             // Appended, because the xattr may have been refused as well. Any reason at all skips
             // the whole row, not just the ACL part.
             skip += " the file system here refuses POSIX ACLs";
         }
     },
     ReplaceFailure::None, ReplaceMethod::Rename},
    {"another user's file saved by root keeps owner, group and mode",
     [](std::string& path, std::string& real, std::string& skip) {
         path = real = "00012.txt";
         WriteBytes(path, kOld);
         // Under umask 022 a file freshly made by root would be 0:0 with mode 0644, so owner,
         // group and mode each show whether they were carried over. When chown is refused the row
         // is skipped, but chmod still works on our own file.
         if (::chown(path.c_str(), 1001, 2000) != 0) skip = "needs root to give a file away";
         ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
     },
     ReplaceFailure::None, ReplaceMethod::Rename},
};

// Changes the current directory for the length of a scope and goes back on every way out,
// including the `continue` and `return` statements in the loop below.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::string& path) {
        // After a failed getcwd the buffer holds nothing usable, so an empty string marks that
        // there is no directory to go back to.
        if (::getcwd(old_, sizeof old_) == nullptr) old_[0] = '\0';
        changed_ = ::chdir(path.c_str()) == 0;
    }
    ~CurrentDirectory() {
        // Every later test would run in the wrong folder, and a destructor has no way to report
        // that to its caller, so the process stops here.
        if (old_[0] != '\0' && ::chdir(old_) != 0) std::abort();
    }
    // A constructor cannot use ASSERT, so the caller must check this before it creates any file by
    // a relative name.
    bool Changed() const { return changed_; }

private:
    char old_[4096];
    bool changed_ = false;
};

// Each row goes through the same steps: set up the folder, confirm with the kernel what the path
// reaches, take a snapshot, save, take another. The expected snapshot is the first one edited by
// hand, so an unexpected change to any entry makes the two differ.
TEST(ReplaceFileContents, FileSystemCases) {
    TestFolder base;
    ASSERT_TRUE(base.Valid());
    std::string skipped;
    for (std::size_t index = 0; index < std::size(kCases); ++index) {
        const Case& c = kCases[index];
        SCOPED_TRACE(c.name);
        const std::string root = base / std::to_string(index);
        ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
        CurrentDirectory here(root);
        ASSERT_TRUE(here.Changed());
        std::string path, real, skip;
        c.setUp(path, real, skip);
        // An ASSERT inside setUp returns only from that lambda, so without this check the test
        // would go on with a folder that is half made.
        if (HasFatalFailure()) return;
        if (!skip.empty()) {
            // A refused row does not stop the others; the reasons are gathered and reported once
            // after the loop.
            skipped += std::string(c.name) + ": " + skip + "; ";
            continue;
        }
        struct stat reached {};
        // lstat does not follow a link in the last place, so this describes `real` itself. Its
        // inode number is later used to find every name of the file.
        const bool existed = ::lstat(real.c_str(), &reached) == 0;
        if (existed && c.failure == ReplaceFailure::None) {
            // The case's file is the one the kernel's open() reaches.
            struct stat opened {};
            ASSERT_EQ(::stat(path.c_str(), &opened), 0);
            EXPECT_EQ(opened.st_ino, reached.st_ino);
        }
        // Confirms that the kernel gives up on this path too, so that the expected LinkLoop agrees
        // with the system and not merely with the table.
        if (c.failure == ReplaceFailure::LinkLoop) {
            struct stat opened {};
            EXPECT_NE(::stat(path.c_str(), &opened), 0);
            EXPECT_EQ(errno, ELOOP) << "the kernel follows these links";
        }
        // Taken after the whole set-up and right before the save, so that every difference found
        // later comes from the save.
        const Snapshot before = Take(root);

        const palvero::ReplaceOutcome outcome = Save(path, kNew);
        EXPECT_STREQ(FailureName(outcome.failure), FailureName(c.failure))
            << strerror(outcome.error);
        // The snapshots also hold inodes, so a file replaced by an identical copy would count as a
        // change. The checks below concern successful saves only.
        if (c.failure != ReplaceFailure::None) {
            EXPECT_EQ(Take(root), before) << "a failed save changed the folder";
            continue;
        }
        EXPECT_STREQ(MethodName(outcome.method), MethodName(c.method));

        const Snapshot after = Take(root);
        Snapshot expected = before;
        // Snapshot keys start at the case's folder with a slash, so "srv/archiwum/00012.txt" is
        // found as "/srv/archiwum/00012.txt".
        const std::string key = "/" + real;
        ASSERT_TRUE(after.count(key)) << real;
        const Entry& now = after.at(key);
        if (existed) {
            // Every name of the file sees the new bytes; the file keeps its
            // mode, owner, group and xattrs, and, copied over, its inode.
            for (auto& [name, entry] : expected) {
                // Matching by inode rather than by name picks up hard links: in that row both
                // /00012.txt and /kopia-twarda.txt are expected to change.
                if (entry.inode != reached.st_ino) continue;
                entry.bytes = kNew;
                // A rename puts a new inode under the name, and its number cannot be foretold, so
                // it is taken from the result. For Copy the old number stays in the expectation,
                // which proves the file was written in place.
                if (c.method == ReplaceMethod::Rename) entry.inode = now.inode;
            }
        } else {
            Entry made;
            made.type = S_IFREG;
            made.inode = now.inode;
            // The mode an ordinary open gives a new file: with umask 022, 0666 becomes 0644.
            made.mode = 0666 & ~Umask();
            made.owner = ::geteuid();
            // Taken from the result and so not really checked, because the folder or the mount can
            // decide the group of a new file.
            made.group = now.group;
            made.links = 1;
            made.bytes = kNew;
            expected[key] = made;
        }
        EXPECT_EQ(after, expected);
        // The identity read back from the disk must be the one the save reported, so a caller can
        // tell its own write from a later change.
        const std::optional<palvero::FileIdentity> identity = palvero::IdentityOfFile(real);
        ASSERT_TRUE(identity.has_value());
        EXPECT_TRUE(*identity == outcome.written);
        EXPECT_EQ(outcome.written.size, static_cast<off_t>(kNew.size()));
    }
    // Comes last so that all other rows have run. A row that failed still fails the test, as a
    // skip does not hide failures.
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

// The copy method on a real full disk: a tmpfs with room for the copy of
// the old bytes but not for all the new ones.
TEST(ReplaceFileContents, FullDisk) {
    // With 64 KiB of room: 8 for the copy and 20 new fit; 24 and 24 fit, but 24 for the copy and
    // 60 new do not; 40 and 40 leave no room for the copy, though the new text needs just 4; 40
    // old and 30 new are too many side by side.
    const struct {
        const char* name;
        std::size_t oldBytes;
        std::size_t newBytes;
        bool hardLink;  // which makes it the copy method
        ReplaceFailure failure;
    } rows[] = {
        // 64 KiB in all.
        {"copy method, fits", 8 << 10, 20 << 10, true, ReplaceFailure::None},
        {"copy method, the new bytes do not fit: the old ones are put back", 24 << 10, 60 << 10,
         true, ReplaceFailure::WriteFailed},
        {"copy method, no room for the copy", 40 << 10, 4 << 10, true, ReplaceFailure::WriteFailed},
        {"rename method, the new bytes do not fit beside the old", 40 << 10, 30 << 10, false,
         ReplaceFailure::WriteFailed},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestFolder base;
        ASSERT_TRUE(base.Valid());
        if (!base.MountSmallDisk("disk", "64k")) GTEST_SKIP() << "cannot mount a small tmpfs here";
        const std::string target = base / "disk/00012.txt";
        std::string old(row.oldBytes, 'o');
        // A letter at every 100th byte, 'a' at 0, 'w' at 100 and 's' at 200, makes blocks put back
        // in the wrong place visible, which a run of equal bytes would hide.
        for (std::size_t i = 0; i < old.size(); i += 100) old[i] = static_cast<char>('a' + i % 26);
        WriteBytes(target, old);
        if (row.hardLink) {
            // The second name has to be on the small disk too, because a hard link cannot cross
            // file systems.
            ASSERT_EQ(::link(target.c_str(), (base / "disk/twarda").c_str()), 0);
        }
        const Snapshot before = Take(base / "disk");

        const std::string text(row.newBytes, 'n');
        const palvero::ReplaceOutcome outcome = Save(target, text);
        EXPECT_STREQ(FailureName(outcome.failure), FailureName(row.failure))
            << strerror(outcome.error);
        // Unlike the table test, this one checks the method for failed saves as well, so an
        // outcome has to name its method even when the disk is full.
        EXPECT_STREQ(MethodName(outcome.method),
                     MethodName(row.hardLink ? ReplaceMethod::Copy : ReplaceMethod::Rename));
        if (row.failure != ReplaceFailure::None) {
            // Bytes, inodes and names must all be as before, so this covers both the old text
            // being put back and the removal of whatever was written beside it.
            EXPECT_EQ(Take(base / "disk"), before);
        } else {
            EXPECT_EQ(ReadBytes(target), text);
            // The one row that succeeds has a hard link; a succeeding row without one would have
            // no such file to read.
            EXPECT_EQ(ReadBytes(base / "disk/twarda"), text);
            // Only names are compared, since the bytes are meant to differ; a backup left behind
            // would show as an extra name.
            EXPECT_EQ(Names(Take(base / "disk")), Names(before));
        }
    }
}

// The parts of the old file that another user's save must keep. Run as
// that user by SavedByAnotherUser.
const char kOtherUserFolder[] = "PALVERO_OTHER_USER_FOLDER";

// The DISABLED_ prefix keeps this out of normal runs. The parent test starts it in a child process
// under another user and hands over the folder in the environment.
TEST(ReplaceFileContents, DISABLED_OtherUserChild) {
    const char* base = ::getenv(kOtherUserFolder);
    if (base == nullptr) GTEST_SKIP() << "run by SavedByAnotherUser";
    const std::string folder = base;
    // The saver may write the file through group 2000 but cannot give a new file to user 1001, so
    // a rename would change the owner and the copy method has to be used.
    const palvero::ReplaceOutcome shared = Save(folder + "/wspolny/00012.txt", kNew);
    EXPECT_TRUE(shared.ok()) << FailureName(shared.failure) << " " << strerror(shared.error);
    EXPECT_STREQ(MethodName(shared.method), "Copy");

    // The saver owns the folder, so a rename over the file would be permitted; the file's own mode
    // must still be respected.
    const palvero::ReplaceOutcome readOnly = Save(folder + "/wlasny/tylko-do-odczytu.txt", kNew);
    EXPECT_STREQ(FailureName(readOnly.failure), "ReadOnly");

    if (::getenv("PALVERO_SECURITY_XATTR") != nullptr) {
        // This user cannot set the security xattr on a new file, so the mark survives only if the
        // old inode is written in place.
        const palvero::ReplaceOutcome marked = Save(folder + "/wlasny/oznaczony.txt", kNew);
        EXPECT_TRUE(marked.ok()) << FailureName(marked.failure) << " " << strerror(marked.error);
        EXPECT_STREQ(MethodName(marked.method), "Copy");
    }
}

TEST(ReplaceFileContents, SavedByAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    const std::string setpriv = FindProgram("setpriv");
    if (setpriv.empty()) GTEST_SKIP() << "setpriv is needed to drop root's privileges";
    TestFolder base;
    ASSERT_TRUE(base.Valid());
    // User 1002 must be able to pass through the base folder to reach the two folders inside it.
    ASSERT_EQ(::chmod(base.Path().c_str(), 0755), 0);
    // The owner is set before the mode because chown can clear the set-id bits, and the shared
    // folder needs the one in 02775.
    const auto own = [](const std::string& path, uid_t user, gid_t group, mode_t mode) {
        ASSERT_EQ(::chown(path.c_str(), user, group), 0) << path;
        ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    };
    // A folder and a file of user 1001 shared with group 2000, which the
    // saver (1002) is a member of.
    const std::string shared = base / "wspolny";
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    own(shared, 1001, 2000, 02775);
    WriteBytes(shared + "/00012.txt", kOld);
    own(shared + "/00012.txt", 1001, 2000, 0664);
    // The saver's own folder: a file they made read-only, and one marked
    // with an xattr of a namespace only root may set.
    const std::string mine = base / "wlasny";
    ASSERT_EQ(::mkdir(mine.c_str(), 0755), 0);
    own(mine, 1002, 1002, 0755);
    WriteBytes(mine + "/tylko-do-odczytu.txt", kOld);
    own(mine + "/tylko-do-odczytu.txt", 1002, 1002, 0444);
    WriteBytes(mine + "/oznaczony.txt", kOld);
    own(mine + "/oznaczony.txt", 1002, 1002, 0644);
    const bool marked =
        ::setxattr((mine + "/oznaczony.txt").c_str(), "security.palvero", "tak", 3, 0) == 0;
    const Snapshot before = Take(base.Path());

    std::vector<std::pair<std::string, std::string>> environment = {
        {kOtherUserFolder, base.Path()}};
    // The child tests the marked file only when the mark was really made; otherwise the save would
    // have no reason to choose the copy method.
    if (marked) environment.emplace_back("PALVERO_SECURITY_XATTR", "1");
    // setpriv changes user and groups and then runs this same test program, with 2000 as the only
    // supplementary group. The process id in the log's name keeps runs at the same time apart.
    const ChildRun run = RunTestInChild(
        "ReplaceFileContents.DISABLED_OtherUserChild",
        {setpriv, "--reuid=1002", "--regid=1002", "--groups=2000"}, environment,
        ::testing::TempDir() + "palvero-other-user-" + std::to_string(::getpid()) + ".log");
    EXPECT_TRUE(run.Passed()) << run.output;

    // Only the bytes changed: same inodes, owners, groups, modes, xattrs,
    // and no file left beside them.
    Snapshot expected = before;
    // Only the bytes are edited; the inode and owner from the first snapshot stay, which checks
    // from outside that the file was written in place.
    expected["/wspolny/00012.txt"].bytes = kNew;
    if (marked) expected["/wlasny/oznaczony.txt"].bytes = kNew;
    EXPECT_EQ(Take(base.Path()), expected);
    if (!marked) GTEST_SKIP() << "the file system here refuses a security xattr";
}

// Without /proc an unnamed temporary file cannot be given a name: a named
// one must do.
TEST(ReplaceFileContents, WithoutProc) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to unmount /proc in a mount namespace";
    TestFolder base;
    ASSERT_TRUE(base.Valid());
    WriteBytes(base / "00012.txt", kOld);
    WriteBytes(base / "twarda-1.txt", kOld);
    // Two names for one file, so the copy method is tried without /proc as well as the rename
    // method.
    ASSERT_EQ(::link((base / "twarda-1.txt").c_str(), (base / "twarda-2.txt").c_str()), 0);
    struct stat old {};
    ASSERT_EQ(::stat((base / "00012.txt").c_str(), &old), 0);

    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    // The mounts are changed in a child so that the test process keeps its own /proc. Results
    // recorded by the test framework would be lost with the child, so it sends text through the
    // pipe instead.
    const pid_t child = ::fork();
    if (child == 0) {
        std::string report;
        // The order matters: first a mount namespace of its own, then private propagation so that
        // the unmount does not spread to the parent's mounts, and only then the detaching of
        // /proc.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::umount2("/proc", MNT_DETACH) != 0) {
            report = "refused";
        } else if (::access("/proc/self/fd", F_OK) == 0) {
            // Another /proc may lie beneath the detached one; the saves would then prove nothing,
            // so this is reported as an error.
            report = "/proc is still there";
        } else {
            // An existing file, a new one and a hard-linked one, so that all three ways of saving
            // are tried.
            for (const char* name : {"00012.txt", "nowy.txt", "twarda-1.txt"}) {
                const palvero::ReplaceOutcome outcome =
                    palvero::ReplaceFileContents(base / name, Pieces(kNew));
                if (!outcome.ok()) {
                    report += std::string(name) + ": " + FailureName(outcome.failure) + " " +
                              strerror(outcome.error) + "; ";
                }
            }
        }
        // _exit leaves without running destructors or exit handlers, so the child does not clean
        // up the folder that the parent still has to examine.
        if (::write(pipe[1], report.data(), report.size()) < 0) ::_exit(1);
        ::_exit(0);
    }
    ::close(pipe[1]);
    // Reading ends only when no process holds the write end any more, which is why the parent
    // closed its own copy first.
    std::string report;
    char buffer[512];
    ssize_t got;
    while ((got = ::read(pipe[0], buffer, sizeof buffer)) > 0) report.append(buffer, got);
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Only a refusal to change the mounts skips the test; any other text is a failure and is
    // printed by the comparison below.
    if (report == "refused") GTEST_SKIP() << "needs root to unmount /proc in a mount namespace";
    EXPECT_EQ(report, "");
    // twarda-2.txt was never saved itself, so it has the new bytes only if twarda-1.txt was
    // written in place.
    for (const char* name : {"00012.txt", "nowy.txt", "twarda-1.txt", "twarda-2.txt"}) {
        EXPECT_EQ(ReadBytes(base / name), kNew) << name;
    }
    struct stat now {};
    ASSERT_EQ(::stat((base / "00012.txt").c_str(), &now), 0);
    EXPECT_EQ(now.st_mode, old.st_mode);
    EXPECT_EQ(
        Names(Take(base.Path())),
        (std::vector<std::string>{"/00012.txt", "/nowy.txt", "/twarda-1.txt", "/twarda-2.txt"}));
}

// A producer that fails, or throws, leaves the old file in either method.
TEST(ReplaceFileContents, ProducerFailureLeavesTheOldFile) {
    TestFolder base;
    ASSERT_TRUE(base.Valid());
    WriteBytes(base / "00012.txt", kOld);
    WriteBytes(base / "twarda.txt", kOld);
    ASSERT_EQ(::link((base / "twarda.txt").c_str(), (base / "twarda-2.txt").c_str()), 0);
    const Snapshot before = Take(base.Path());
    // Puts 30 bytes, more than the 13 of the old text, and then reports failure whatever the
    // receiver answered.
    const auto halfThenFail = [](const std::function<bool(std::string_view)>& put) {
        return put("nowy poczatek, ktory nadpisuje") && false;
    };
    // The return type has to be written out, because a body that only throws would be taken to
    // return void.
    const auto halfThenThrow = [](const std::function<bool(std::string_view)>& put) -> bool {
        put("nowy poczatek, ktory nadpisuje");
        throw std::runtime_error("no memory");
    };
    // The first file has one name and goes through the rename method; the second has two and goes
    // through the copy method.
    for (const char* name : {"00012.txt", "twarda.txt"}) {
        SCOPED_TRACE(name);
        const palvero::ReplaceOutcome outcome =
            palvero::ReplaceFileContents(base / name, halfThenFail);
        EXPECT_STREQ(FailureName(outcome.failure), "WriteFailed");
        EXPECT_THROW(palvero::ReplaceFileContents(base / name, halfThenThrow), std::runtime_error);
        // Checked after both kinds of failure, so neither may leave a temporary file or a backup
        // behind, and the old inodes must still be there.
        EXPECT_EQ(Take(base.Path()), before);
    }
}

}  // namespace

// While the copy method writes, the old bytes are in a backup beside the
// file, named after it, noted in the records; once the new bytes are safe
// both are gone. The backup never takes a name that exists, and its name
// never exceeds the longest a file system takes.
TEST(ReplaceFileContents, CopyMethodBackup) {
    const std::string longName(255, 'd');
    // 253 + 2 = 255 bytes. Keeping 254 of them for the "~" would split the last character, so the
    // whole character goes and the backup's name has 254 bytes.
    const std::string cutInCharacter = std::string(253, 'e') + "\xC5\xBC";  // "ż" at the end
    const struct {
        const char* name;
        std::string file;
        std::vector<std::string> others;  // files another program made
        std::string backup;
    } rows[] = {
        {"named after the file", "00012.txt", {}, "00012.txt~"},
        {"another program's backup stays", "00012.txt", {"00012.txt~"}, "00012.txt.~1~"},
        {"and the next one too", "00012.txt", {"00012.txt~", "00012.txt.~1~"}, "00012.txt.~2~"},
        {"a name of 255 bytes is cut", longName, {}, std::string(254, 'd') + "~"},
        {"never inside a character", cutInCharacter, {}, std::string(253, 'e') + "~"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestFolder base;
        ASSERT_TRUE(base.Valid());
        ASSERT_EQ(::mkdir((base / "teksty").c_str(), 0755), 0);
        const std::string target = base / ("teksty/" + row.file);
        WriteBytes(target, kOld);
        // The second name is what makes the save choose the copy method, and with it a backup.
        ASSERT_EQ(::link(target.c_str(), (base / "teksty/twarda").c_str()), 0);
        for (const std::string& other : row.others) {
            WriteBytes(base / ("teksty/" + other), "cudzy plik " + other);
        }
        const Snapshot before = Take(base / "teksty");
        // The records lie outside "teksty", so they do not show in the snapshots of that folder.
        const palvero::BackupRecords records(base / "stan/palvero/backups");

        std::vector<palvero::LeftBackup> during;
        std::string backupBytes;
        // Runs in the middle of the save, the one moment when backup and record must both exist.
        // It only collects what it sees; the checks follow once the save has returned.
        const auto produce = [&](const std::function<bool(std::string_view)>& put) {
            during = records.Left();
            backupBytes = ReadBytes(base / ("teksty/" + row.backup));
            return put(kNew);
        };
        const palvero::ReplaceOutcome outcome =
            palvero::ReplaceFileContents(target, produce, &records);
        EXPECT_TRUE(outcome.ok()) << FailureName(outcome.failure) << " " << strerror(outcome.error);
        EXPECT_STREQ(MethodName(outcome.method), "Copy");
        EXPECT_EQ(backupBytes, kOld);
        // Must stop the test on a mismatch, as the next lines read the first element.
        ASSERT_EQ(during.size(), 1u);
        EXPECT_EQ(during[0].file, target);
        EXPECT_EQ(during[0].backup, base / ("teksty/" + row.backup));

        // Starting from the first snapshot also checks that the other programs' backups keep their
        // bytes and that the saved file keeps its inode.
        Snapshot expected = before;
        expected["/" + row.file].bytes = kNew;
        expected["/twarda"].bytes = kNew;
        EXPECT_EQ(Take(base / "teksty"), expected);
        EXPECT_TRUE(records.Left().empty());
        EXPECT_EQ(Names(Take(base / "stan/palvero/backups")), std::vector<std::string>());
    }
}

// A record outlives its backup only until it is next read: a backup the
// operator removed, or a name that holds another file now, is not told of.
TEST(BackupRecords, RecordsOfBackupsGoneAreDropped) {
    TestFolder base;
    ASSERT_TRUE(base.Valid());
    const palvero::BackupRecords records(base / "stan");
    // Writes a backup file and records it with its device and inode, the pair that tells this file
    // from a later one of the same name. The file it belongs to is never created here.
    const auto note = [&](const std::string& name) {
        WriteBytes(base / name, kOld);
        struct stat status {};
        EXPECT_EQ(::stat((base / name).c_str(), &status), 0);
        palvero::LeftBackup backup;
        backup.file = base / "00012.txt";
        backup.backup = base / name;
        backup.backupDevice = status.st_dev;
        backup.backupInode = status.st_ino;
        // An empty result would mean that no record was made.
        EXPECT_FALSE(records.Note(backup).empty());
    };
    // Three equal starts with different ends: the first backup stays, the second is deleted, and
    // the third name goes to another file.
    note("kept~");
    note("removed~");
    note("replaced~");
    ASSERT_EQ(::unlink((base / "removed~").c_str()), 0);
    // Made while the backup still holds its inode, so that the file system
    // cannot hand the freed number to the newcomer.
    WriteBytes(base / "newcomer", "another program's file");
    // The name still exists afterwards but leads to a different inode, so a check by name alone
    // would wrongly report it.
    ASSERT_EQ(::rename((base / "newcomer").c_str(), (base / "replaced~").c_str()), 0);
    // A record cut short by a crash.
    WriteBytes(base / "stan/0000000000000000.backup", std::string("palvero-backup-1\0/x", 19));

    // Reading also tidies up: of the three records and the cut one, only that of "kept~" may be
    // returned.
    const std::vector<palvero::LeftBackup> left = records.Left();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].backup, base / "kept~");
    // The stale and cut records must be gone from the disk too, not merely left out of the answer.
    EXPECT_EQ(Take(base / "stan").size(), 1u);

    // A folder others may write is not trusted with records.
    ASSERT_EQ(::chmod((base / "stan").c_str(), 0777), 0);
    // The record of "kept~" was returned a moment ago and only the folder's mode has changed, so
    // the empty answer comes from the mode alone.
    EXPECT_TRUE(records.Left().empty());
}
