// A name made or replaced lasts only once its folder is synced. A
// preloaded library (tests/shims/fault_shim.cpp) makes every sync of one
// folder fail, in a child process: whatever needs that sync must fail, and
// leave the folder as it was.
#include <gtest/gtest.h>

#include "files/file_replace.h"
#include "formats/set_file.h"
#include "formats/word_list_file.h"
#include "real_files.h"

namespace {

using namespace real_files;

const char kFaultyFolder[] = "PALVERO_SYNC_FAULT_FOLDER";
const std::string kOldText = "stary tekst\r\n";
const std::string kNewText = "nowy tekst\r\n";

palvero::ReplaceOutcome Save(const std::string& path) {
    return palvero::ReplaceFileContents(
        path, [](const std::function<bool(std::string_view)>& put) { return put(kNewText); });
}

TEST(FolderSync, DISABLED_FaultChild) {
    const char* folder = ::getenv(kFaultyFolder);
    if (folder == nullptr) GTEST_SKIP() << "run by FailedFolderSyncIsAFailure";
    const std::string base = folder;
    for (const char* name : {"00012.txt", "nowy.txt", "twarda.txt"}) {
        SCOPED_TRACE(name);
        const palvero::ReplaceOutcome outcome = Save(base + "/" + name);
        EXPECT_EQ(outcome.failure, palvero::ReplaceFailure::SyncFailed);
        EXPECT_EQ(outcome.error, EIO);
    }
    palvero::SetFileStream set;
    EXPECT_FALSE(set.Open(base + "/zestaw-nowy.txt"));
    EXPECT_TRUE(set.Open(base + "/zestaw.txt"));  // no name is made
    EXPECT_FALSE(palvero::AppendLine(base + "/slownik-nowy.txt", "b"));
    EXPECT_TRUE(palvero::AppendLine(base + "/slownik.txt", "b"));
}

TEST(FolderSync, FailedFolderSyncIsAFailure) {
    TestFolder base;
    ASSERT_TRUE(base.Valid());
    const std::string folder = base / "dirsync-faulty";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    WriteBytes(folder + "/00012.txt", kOldText);
    WriteBytes(folder + "/twarda.txt", kOldText);  // the copy method: a hard link
    ASSERT_EQ(::link((folder + "/twarda.txt").c_str(), (folder + "/twarda-2.txt").c_str()), 0);
    WriteBytes(folder + "/zestaw.txt", "stary zestaw");
    WriteBytes(folder + "/slownik.txt", "a");
    const Snapshot before = Take(folder);

    const std::string asan = ::getenv("ASAN_OPTIONS") ? ::getenv("ASAN_OPTIONS") : "";
    const ChildRun run =
        RunTestInChild("FolderSync.DISABLED_FaultChild", {},
                       {{"LD_PRELOAD", PALVERO_FAULT_SHIM},
                        {"PALVERO_FAULT", "dirsync"},
                        {"PALVERO_FAULT_PATH", folder},
                        {kFaultyFolder, folder},
                        // A sanitizer build wants its runtime first; the shim comes before it.
                        {"ASAN_OPTIONS", asan + ":verify_asan_link_order=0"}},
                       base / "child.log");
    EXPECT_TRUE(run.Passed()) << run.output;

    // Only what needed no new name changed: the set file opened (and so
    // emptied) and the word appended to the existing list.
    Snapshot expected = before;
    expected["/zestaw.txt"].bytes = "";
    expected["/slownik.txt"].bytes = "a\nb\n";
    EXPECT_EQ(Take(folder), expected);
}

}  // namespace
