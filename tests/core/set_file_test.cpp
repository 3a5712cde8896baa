/*
 * Checks the text of a set file and the stream that writes it. The text tests compare wrapped
 * titles, entries and paths with literal strings; the stream tests append such pieces to a real
 * file and read its bytes back, often while it is still open. The pieces carry CR LF and the
 * stream puts a CR before each LF, so their lines end in CR CR LF on disk. The last tests cover
 * what must not be opened or left behind: partial entries, missing folders, FIFOs and directories.
 */
#include "formats/set_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "pages/zero_filled.h"
#include "real_files.h"

namespace {

// The break stands between lines only, so the last line has none behind it.
std::string JoinedLines(const std::vector<std::string>& lines) {
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) joined += "\r\n";
        joined += lines[i];
    }
    return joined;
}

// Binary mode keeps each CR as it is on disk. A file that cannot be opened reads as an empty
// string, the same as an empty file.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct WrapCase {
    const char* name;
    std::string title;
    std::string wrapped;
};

// A break falls behind the last space within the limit, and that space stays on its line. After a
// first line of 20, "eeee ffff gggg hhhh" has 19 characters and stays whole, while one more letter
// moves "hhhhh" to a third line. Without a space in reach the word is cut at the limit, so 45
// letters give 20, 19 and 6.
TEST(WrapSetTitle, FirstLineTwentyLaterLinesNineteen) {
    const WrapCase cases[] = {
        {"empty", "", ""},
        {"exactly 20", "aaaa bbbb cccc dddde", "aaaa bbbb cccc dddde"},
        {"21 with the 20th a space", "aaaaaaaaaaaaaaaaaaa b",
         JoinedLines({"aaaaaaaaaaaaaaaaaaa ", "b"})},
        // 20, 15, 14: a limit of 20 on every line would give 20, 20, 9.
        {"ten four-letter words", "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj",
         JoinedLines({"aaaa bbbb cccc dddd ", "eeee ffff gggg ", "hhhh iiii jjjj"})},
        {"rest of 19 after a full first line", "aaaa bbbb cccc dddd eeee ffff gggg hhhh",
         JoinedLines({"aaaa bbbb cccc dddd ", "eeee ffff gggg hhhh"})},
        {"rest of 20 after a full first line", "aaaa bbbb cccc dddd eeee ffff gggg hhhhh",
         JoinedLines({"aaaa bbbb cccc dddd ", "eeee ffff gggg ", "hhhhh"})},
        {"no space at all", std::string(45, 'x'),
         JoinedLines({std::string(20, 'x'), std::string(19, 'x'), std::string(6, 'x')})},
        {"long word after a break", "ab " + std::string(30, 'y'),
         JoinedLines({"ab ", std::string(19, 'y'), std::string(11, 'y')})},
        {"Polish letters are single bytes",
         "\xA5\xB9\xE6\xEA \xB3\xF1\xF3\x9C \x9F\xBF\xA5\xB9 "
         "\xC6\xCA\xA3\xD1 \xD3\x8C\x8F\xAF",
         JoinedLines({"\xA5\xB9\xE6\xEA \xB3\xF1\xF3\x9C \x9F\xBF\xA5\xB9 \xC6\xCA\xA3\xD1 ",
                      "\xD3\x8C\x8F\xAF"})},
    };
    for (const WrapCase& c : cases) {
        EXPECT_EQ(palvero::WrapSetTitle(c.title), c.wrapped) << c.name;
    }
}

// Zeros fill the number to five places and the page count to three. Longer values are not cut, and
// a semicolon or space passes through.
TEST(SetFile, EntriesAreZeroFilledAndNeverChecked) {
    struct {
        std::string textNumber, pageCount, entry;
    } const cases[] = {
        {"12", "3", "00012;003;\r\n"},
        {"", "", "00000;000;\r\n"},
        {"123456", "1234", "123456;1234;\r\n"},
        {"a;b", " 1", "00a;b;0 1;\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(palvero::SetEntry(c.textNumber, c.pageCount), c.entry) << c.textNumber;
    }
}

TEST(SetFile, PathStaysInTheSetFolder) {
    EXPECT_EQ(palvero::SetFilePathFor(palvero::ZeroFilled("7", palvero::kSetNumberWidth)),
              "Zestawy/00007.txt");
    // A number field never changed leaves the number empty.
    EXPECT_EQ(palvero::SetFilePathFor(""), "Zestawy/.txt");
    for (const char* refused : {"../x", "a/b", "a\\b", "/", "\\"}) {
        EXPECT_TRUE(palvero::SetNumberHasPathSeparator(refused)) << refused;
    }
    // Only the two slashes are refused. Even ".." passes, as without a separator it stays part of
    // one file name.
    for (const char* passed : {"", "..", "7", "abc", "1 2;3", "\xB9"}) {
        EXPECT_FALSE(palvero::SetNumberHasPathSeparator(passed)) << passed;
    }
}

class SetFileStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ctest runs tests side by side: one file per test.
        path = ::testing::TempDir() + "set_file_test_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        // Clears what an interrupted run may have left; that there is usually nothing to remove
        // does not matter.
        std::remove(path.c_str());
    }
    void TearDown() override { std::remove(path.c_str()); }
    std::string path;
};

// The lines take 6 + 14 + 7 + 6 + 13 + 13 bytes, and the closing tag, which has no line break,
// adds 4.
TEST_F(SetFileStreamTest, ExampleSetIsSixtyThreeBytes) {
    palvero::SetFileStream file;
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(file.Append(palvero::SetTitleBlock(palvero::WrapSetTitle("Ala ma kota"))));
    ASSERT_TRUE(file.Append(palvero::SetEntry("12", "3")));
    ASSERT_TRUE(file.Append(palvero::SetEntry("345", "10")));
    ASSERT_TRUE(file.Append(palvero::kEntryBlockEnd));
    ASSERT_TRUE(file.Close());
    const std::string expected =
        "<T>\r\r\n"
        "Ala ma kota\r\r\n"
        "</T>\r\r\n"
        "<Z>\r\r\n"
        "00012;003;\r\r\n"
        "00345;010;\r\r\n"
        "</Z>";
    EXPECT_EQ(expected.size(), 63u);
    EXPECT_EQ(ReadBytes(path), expected);
}

TEST_F(SetFileStreamTest, TitleLinesAndEmptyTitleEndInCrCrLf) {
    palvero::SetFileStream file;
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(file.Append(palvero::SetTitleBlock(palvero::WrapSetTitle(""))));
    // An empty title still gets its own line between the tags.
    EXPECT_EQ(ReadBytes(path), "<T>\r\r\n\r\r\n</T>\r\r\n<Z>\r\r\n");
    ASSERT_TRUE(file.Open(path));  // "w": emptied, and the previous file closed
    ASSERT_TRUE(file.Append(palvero::SetTitleBlock(palvero::WrapSetTitle(std::string(25, 'x')))));
    EXPECT_EQ(ReadBytes(path), "<T>\r\r\n" + std::string(20, 'x') + "\r\r\n" + std::string(5, 'x') +
                                   "\r\r\n</T>\r\r\n<Z>\r\r\n");
}

TEST_F(SetFileStreamTest, EachAppendIsOnDiskBeforeItReturns) {
    palvero::SetFileStream file;
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(file.Append("<T>\r\n"));
    EXPECT_EQ(ReadBytes(path), "<T>\r\r\n");
    ASSERT_TRUE(file.Append(palvero::SetEntry("1", "2")));
    EXPECT_EQ(ReadBytes(path), "<T>\r\r\n00001;002;\r\r\n");
}

TEST_F(SetFileStreamTest, FailedAppendLeavesNoPartOfIt) {
    palvero::SetFileStream file;
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(file.Append("<Z>\r\n"));
    {
        // The entry grows to 13 bytes on disk as its LF becomes CR LF. Four of them would still
        // fit below the limit, so a short write has to be taken back. The limit ends with this
        // block, which lets the later append show that the stream is still usable.
        FileSizeLimit limit(10);  // 6 bytes written, the entry's 13 do not fit
        EXPECT_FALSE(file.Append(palvero::SetEntry("12", "3")));
    }
    EXPECT_EQ(ReadBytes(path), "<Z>\r\r\n");
    EXPECT_TRUE(file.IsOpen());
    ASSERT_TRUE(file.Append(palvero::SetEntry("345", "10")));
    EXPECT_EQ(ReadBytes(path), "<Z>\r\r\n00345;010;\r\r\n");
}

TEST_F(SetFileStreamTest, OnlyAFileCountsAsExisting) {
    EXPECT_FALSE(palvero::SetFileExists(path));
    std::ofstream(path) << "x";
    EXPECT_TRUE(palvero::SetFileExists(path));
    EXPECT_FALSE(palvero::SetFileExists(::testing::TempDir()));
    // A C call would stop at the zero byte and find the file made above, so the name must be
    // judged by its full length.
    EXPECT_FALSE(palvero::SetFileExists(path + std::string(1, '\0')));
}

TEST_F(SetFileStreamTest, NothingIsWrittenWithoutAnOpenFile) {
    palvero::SetFileStream file;
    EXPECT_FALSE(file.Append("x"));
    const std::string missing = ::testing::TempDir() + "no-such-folder/x.txt";
    EXPECT_FALSE(file.Open(missing));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(missing));
    // The explicit length keeps the zero byte and the b; without it the string would end at "a".
    EXPECT_FALSE(file.Open(std::string("a\0b", 3)));
    // Closing with nothing open counts as success.
    EXPECT_TRUE(file.Close());
}

// A FIFO where the set file should be: "w" of the C library would wait for
// a reader, and cut a device; both are refused without waiting or cutting.
TEST(SetFileOpen, OnlyARegularFileIsOpened) {
    real_files::TestFolder base;
    ASSERT_TRUE(base.Valid());
    const std::string fifo = base / "00001.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string folder = base / "00002.txt";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    palvero::SetFileStream file;
    {
        real_files::MustNotBlock guard;
        EXPECT_FALSE(file.Open(fifo));  // no reader
        // Without a reader any error will do; with one, EINVAL shows that the file type was the
        // reason.
        EXPECT_NE(errno, 0);
        // With a reader the open would succeed: the type refuses it.
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        // Opening the read end with O_NONBLOCK returns without waiting for a writer.
        ASSERT_GE(reader, 0);
        EXPECT_FALSE(file.Open(fifo));
        EXPECT_EQ(errno, EINVAL);
        ::close(reader);
        EXPECT_FALSE(file.Open(folder));
    }
    EXPECT_FALSE(file.IsOpen());
    struct stat status {};
    // The refused FIFO must still be there, not replaced by a file. lstat does not follow links,
    // so a link in its place would show too.
    ASSERT_EQ(::lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));

    // Through a dangling link the file it names is made.
    ASSERT_EQ(::symlink("nowy.txt", (base / "link.txt").c_str()), 0);
    // The link's target is relative, so it resolves in the link's own folder and the new file
    // appears in base.
    ASSERT_TRUE(file.Open(base / "link.txt"));
    ASSERT_TRUE(file.Append("<Z>\n"));
    EXPECT_EQ(ReadBytes(base / "nowy.txt"), "<Z>\r\n");
}

}  // namespace
