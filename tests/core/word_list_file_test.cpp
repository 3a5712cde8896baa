/*
 * Checks appending a word to a word list and reading the list back, using real files in a test
 * folder. The first test compares the exact bytes on disk after each append; the second puts a
 * FIFO or a folder where the file should be.
 */
#include "formats/word_list_file.h"

#include <gtest/gtest.h>

#include "real_files.h"

namespace {

using namespace real_files;

TEST(WordListFile, AnAddedWordStartsALineOfItsOwn) {
    const struct {
        const char* name;
        std::string before;  // "<missing>": no file yet
        std::string after;
    } rows[] = {
        {"no file yet", "<missing>", "b\n"},
        {"empty file", "", "b\n"},
        {"last line ended", "a\n", "a\nb\n"},
        {"last line without a line end", "a", "a\nb\n"},
        {"UTF-8 words", "\xc5\xbc\xc3\xb3\xc5\x82w", "\xc5\xbc\xc3\xb3\xc5\x82w\nb\n"},
    };
    TestFolder base;
    ASSERT_TRUE(base.Valid());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one path, so the file left by the row before is removed first.
        const std::string path = base / "slownik.txt";
        ::unlink(path.c_str());
        if (row.before != "<missing>") WriteBytes(path, row.before);
        EXPECT_TRUE(palvero::AppendLine(path, "b"));
        EXPECT_EQ(ReadBytes(path), row.after);
        const palvero::ReadOutcome read = palvero::ReadWordList(path);
        EXPECT_TRUE(read.ok());
        EXPECT_EQ(read.bytes, row.after);
    }
    // A word with a line break inside is refused, and the file stays as the last row left it.
    EXPECT_FALSE(palvero::AppendLine(base / "slownik.txt", "dwa\nwiersze"));
    EXPECT_EQ(ReadBytes(base / "slownik.txt"), rows[std::size(rows) - 1].after);
    // The folder must exist already.
    EXPECT_FALSE(palvero::AppendLine(base / "brak/slownik.txt", "b"));
}

TEST(WordListFile, OnlyARegularFileIsReadOrWritten) {
    TestFolder base;
    ASSERT_TRUE(base.Valid());
    const std::string fifo = base / "slownik.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // A plain open of a FIFO waits for the other end, so the calls below could hang.
    MustNotBlock guard;
    EXPECT_FALSE(palvero::AppendLine(fifo, "b"));
    EXPECT_FALSE(palvero::ReadWordList(fifo).ok());
    EXPECT_FALSE(palvero::ReadWordList(base.Path()).ok());
    // With this reader open, opening the FIFO for writing would succeed at once, so the next
    // refusal cannot come from a missing reader.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_FALSE(palvero::AppendLine(fifo, "b"));  // a reader waits there
    char byte;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "something was written into the FIFO";
    ::close(reader);
}

}  // namespace
