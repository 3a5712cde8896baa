#include "recovery/recovery_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "recovery/fallback_recovery_file.h"
#include "recovery/recovery_journal.h"
#include "recovery/recovery_replay.h"
#include "recovery/recovery_writer.h"
#include "recovery/trusted_folder.h"
#include "text/memory_editing_area.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A tmpfs of the given size, gone again with the object.
class SmallDisk {
public:
    SmallDisk(const std::string& path, const char* size) : path_(path) {
        fs::create_directories(path);
        mounted_ =
            ::mount("tmpfs", path.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    std::string path_;
    bool mounted_ = false;
};

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Fills the disk with a file of its own until no byte more fits.
void Fill(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
}

// On a full disk an append fails, perhaps halfway: the copy still replays
// to the text last written whole, and once there is room again the edits
// that failed reach it in order, over whatever the failed append left.
TEST(RecoveryFile, FullDiskLosesNoEdit) {
    char pattern[] = "/tmp/palvero-recovery-disk-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    {
        const SmallDisk disk(root, "128k");
        if (!disk.mounted()) {
            fs::remove_all(root);
            GTEST_SKIP() << "cannot mount a small tmpfs here";
        }
        auto sink = std::make_unique<palvero::RecoveryFile>(root, "copy.journal");
        const std::string path = sink->Path();
        palvero::RecoveryWriter writer(std::move(sink));
        palvero::RecoveryJournal journal({1, 1, "boot"});
        palvero::MemoryEditingArea area;
        area.SetObserver(&journal);
        area.SetAllLines(Lines(200, std::string(40, 'a')));
        writer.HandOver(journal.TakePending());
        ASSERT_TRUE(writer.Flush());
        const Lines written = area.AllLines();

        Fill(root + "/filler");
        // Each longer than a page: none fits in what the copy's last page
        // has left, though some of it may.
        for (int i = 0; i < 20; ++i) {
            area.Insert(i * 7, std::string(5000, static_cast<char>('A' + i)));
            writer.HandOver(journal.TakePending());
        }
        EXPECT_FALSE(writer.Flush());
        EXPECT_EQ(palvero::ReplayJournal(ReadAll(path)).lines.ToStrings(), written);

        fs::remove(root + "/filler");
        area.Delete(3);
        writer.HandOver(journal.TakePending());
        ASSERT_TRUE(writer.Flush());
        EXPECT_EQ(palvero::ReplayJournal(ReadAll(path)).lines.ToStrings(), area.AllLines());
        area.SetObserver(nullptr);
    }
    fs::remove_all(root);
}

// A whole new copy that does not fit leaves the old one as it was, and no
// temporary file behind.
TEST(RecoveryFile, FullDiskKeepsTheOldCopy) {
    char pattern[] = "/tmp/palvero-recovery-disk-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    {
        const SmallDisk disk(root, "64k");
        if (!disk.mounted()) {
            fs::remove_all(root);
            GTEST_SKIP() << "cannot mount a small tmpfs here";
        }
        palvero::RecoveryFile file(root, "copy.journal");
        ASSERT_TRUE(file.Replace({"old copy"}));
        EXPECT_FALSE(file.Replace({std::string(100000, 'n')}));
        EXPECT_EQ(ReadAll(file.Path()), "old copy");
        EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
        struct stat st {};
        ASSERT_EQ(::stat(file.Path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
    fs::remove_all(root);
}

// The copy moves to the second folder when the first fills up, is told of
// once per move however many writes fail, and comes back once there is room:
// wherever it is, it replays to the text, and it is in one place only.
TEST(FallbackRecoveryFile, MovesWhereItCanBeWritten) {
    char pattern[] = "/tmp/palvero-recovery-places-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    {
        const SmallDisk first(root + "/pierwszy", "512k");
        const SmallDisk second(root + "/drugi", "512k");
        if (!first.mounted() || !second.mounted()) {
            fs::remove_all(root);
            GTEST_SKIP() << "cannot mount a small tmpfs here";
        }
        const std::string name = "1-1-0000000000000001.journal";
        // Read after Flush(), which orders them after the writer's calls.
        std::vector<palvero::CopyPlace> moves;
        palvero::RecoveryWriter writer(std::make_unique<palvero::FallbackRecoveryFile>(
            palvero::OpenTrustedFolder(root + "/pierwszy/recovery", true),
            [&] { return palvero::OpenTrustedFolder(root + "/drugi/recovery", true); }, name,
            [&](palvero::CopyPlace place) { moves.push_back(place); }));
        palvero::RecoveryJournal journal({1, 1, "boot"});
        palvero::MemoryEditingArea area;
        area.SetObserver(&journal);
        area.SetAllLines(Lines(200, std::string(40, 'a')));
        // Edits each longer than a page, so that no write fits in what a
        // full disk's last page has left.
        int edits = 0;
        const auto edit = [&] {
            area.Insert(edits * 7, std::string(5000, static_cast<char>('A' + edits % 26)));
            ++edits;
            writer.HandOver(journal.TakePending());
            return writer.Flush();
        };
        const auto copyAt = [&](const std::string& disk) {
            const std::string path = root + "/" + disk + "/recovery/" + name;
            return fs::exists(path) ? palvero::ReplayJournal(ReadAll(path)).lines.ToStrings()
                                    : Lines{"<none>"};
        };
        using palvero::CopyPlace;
        const struct {
            const char* step;
            std::function<void()> before;
            bool written;
            std::vector<CopyPlace> moves;
            const char* holder;  // the disk holding the copy, or none
        } steps[] = {
            {"first folder", [] {}, true, {}, "pierwszy"},
            {"first full",
             [&] { Fill(root + "/pierwszy/filler"); },
             true,
             {CopyPlace::Fallback},
             "drugi"},
            {"stays in the second", [] {}, true, {CopyPlace::Fallback}, "drugi"},
            {"both full",
             [&] { Fill(root + "/drugi/filler"); },
             false,
             {CopyPlace::Fallback, CopyPlace::Nowhere},
             nullptr},
            {"still nowhere", [] {}, false, {CopyPlace::Fallback, CopyPlace::Nowhere}, nullptr},
            {"room again in the first",
             [&] { fs::remove(root + "/pierwszy/filler"); },
             true,
             {CopyPlace::Fallback, CopyPlace::Nowhere, CopyPlace::First},
             "pierwszy"},
        };
        ASSERT_TRUE(edit());
        for (const auto& step : steps) {
            SCOPED_TRACE(step.step);
            step.before();
            for (int i = 0; i < 3; ++i) EXPECT_EQ(edit(), step.written);
            EXPECT_EQ(moves, step.moves);
            if (step.holder != nullptr) {
                const std::string other =
                    std::string(step.holder) == "pierwszy" ? "drugi" : "pierwszy";
                EXPECT_EQ(copyAt(step.holder), area.AllLines());
                EXPECT_EQ(copyAt(other), Lines{"<none>"});
            }
        }
        area.SetObserver(nullptr);
    }
    fs::remove_all(root);
}

}  // namespace
