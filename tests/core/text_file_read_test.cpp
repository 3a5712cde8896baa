// Reading a text file for the editing area: what is not a regular file is
// refused at once, and a file over the byte or the line limit is refused
// before anything is made of it.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <random>

#include "formats/text_file_loader.h"
#include "real_files.h"

namespace {

using palvero::ReadFailure;
using namespace real_files;

const char* FailureName(ReadFailure failure) {
    switch (failure) {
        case ReadFailure::None:
            return "None";
        case ReadFailure::CannotOpen:
            return "CannotOpen";
        case ReadFailure::TooLarge:
            return "TooLarge";
    }
    return "?";
}

std::string Repeated(const std::string& piece, std::size_t count) {
    std::string bytes;
    bytes.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) bytes += piece;
    return bytes;
}

TEST(ReadTextFile, ReadsEveryByteAndTheFilesIdentity) {
    TestFolder base;
    ASSERT_TRUE(base.Valid());
    std::string all;
    for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
    const std::string path = base / "tekst-\xff\xb3.txt";
    WriteBytes(path, all);
    const palvero::ReadOutcome outcome = palvero::ReadTextFile(path);
    EXPECT_STREQ(FailureName(outcome.failure), "None");
    EXPECT_EQ(outcome.bytes, all);
    EXPECT_TRUE(outcome.identity == palvero::IdentityOfFile(path).value());

    WriteBytes(path, "");
    EXPECT_EQ(palvero::ReadTextFile(path).bytes, "");
}

TEST(ReadTextFile, WhatIsNotARegularFileIsRefusedAtOnce) {
    TestFolder base;
    ASSERT_TRUE(base.Valid());
    ASSERT_EQ(::mkfifo((base / "kolejka").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("kolejka", (base / "link").c_str()), 0);
    ASSERT_EQ(::mkdir((base / "teczka").c_str(), 0755), 0);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = base / "gniazdo";
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(socket);
    for (const char* name : {"kolejka", "link", "teczka", "gniazdo", "brak"}) {
        SCOPED_TRACE(name);
        MustNotBlock guard;  // a FIFO without a writer: the open must not wait
        const palvero::ReadOutcome outcome = palvero::ReadTextFile(base / name);
        EXPECT_STREQ(FailureName(outcome.failure), "CannotOpen");
        EXPECT_EQ(outcome.bytes, "");
        EXPECT_NE(outcome.error, 0);
    }
}

// Lines counted as the editing area counts them: at the limit a file is
// read, one line over it it is refused. The CR LF rows start with one byte
// more, so that reads in pieces of a power of two split their pairs.
TEST(ReadTextFile, LineLimit) {
    constexpr std::size_t kLimit = palvero::kEditingAreaLineCapacity;
    ASSERT_EQ(kLimit, 2'000'000u);
    const struct {
        const char* name;
        std::string bytes;
        ReadFailure failure;
    } rows[] = {
        {"bare LF at the limit", Repeated("\n", kLimit), ReadFailure::None},
        {"bare LF over it", Repeated("\n", kLimit + 1), ReadFailure::TooLarge},
        {"CR LF at the limit", "x" + Repeated("\r\n", kLimit), ReadFailure::None},
        {"CR LF over it", "x" + Repeated("\r\n", kLimit + 1), ReadFailure::TooLarge},
        {"bare CR at the limit", Repeated("\r", kLimit), ReadFailure::None},
        {"bare CR over it", Repeated("\r", kLimit + 1), ReadFailure::TooLarge},
        {"last line without a line end, at the limit", Repeated("ab\n", kLimit - 1) + "ab",
         ReadFailure::None},
        {"last line without a line end, over it", Repeated("ab\n", kLimit) + "ab",
         ReadFailure::TooLarge},
        {"CR LF, CR and LF mixed, at the limit", Repeated("a\r\r\nb\n", kLimit / 3) + "\n\r",
         ReadFailure::None},
        {"CR LF, CR and LF mixed, over it", Repeated("a\r\r\nb\n", kLimit / 3) + "\n\r\n\r",
         ReadFailure::TooLarge},
    };
    TestFolder base;
    ASSERT_TRUE(base.Valid());
    const std::string path = base / "wiersze.txt";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteBytes(path, row.bytes);
        const palvero::ReadOutcome outcome = palvero::ReadTextFile(path);
        EXPECT_STREQ(FailureName(outcome.failure), FailureName(row.failure));
        if (row.failure == ReadFailure::None) {
            EXPECT_TRUE(outcome.bytes == row.bytes);
        } else {
            EXPECT_TRUE(outcome.bytes.empty());
        }
    }
}

TEST(ReadTextFile, ByteLimit) {
    TestFolder base;
    ASSERT_TRUE(base.Valid());
    const std::string path = base / "duzy.txt";
    for (const std::size_t size :
         {palvero::kEditingAreaCapacity, palvero::kEditingAreaCapacity + 1}) {
        SCOPED_TRACE(size);
        // Zero bytes: one long line, on a sparse file that costs no disk.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
        ::close(fd);
        const palvero::ReadOutcome outcome = palvero::ReadTextFile(path);
        EXPECT_STREQ(FailureName(outcome.failure),
                     size > palvero::kEditingAreaCapacity ? "TooLarge" : "None");
        EXPECT_EQ(outcome.bytes.size(), size > palvero::kEditingAreaCapacity ? 0 : size);
    }
}

// The count agrees with the lines SplitLoadedText makes (less the
// uncounted empty one behind a final line end), however the bytes arrive.
TEST(LineCounter, CountsAsTheLoaderSplits) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random() % 12, 'a');
        for (char& c : bytes) c = "a\r\n"[random() % 3];
        std::size_t expected = palvero::SplitLoadedText(bytes).size();
        if (!bytes.empty() && (bytes.back() == '\r' || bytes.back() == '\n')) --expected;
        palvero::LineCounter whole;
        whole.Add(bytes.data(), bytes.size());
        EXPECT_EQ(whole.Lines(), expected) << testing::PrintToString(bytes);
        const std::size_t cut = bytes.empty() ? 0 : random() % bytes.size();
        palvero::LineCounter pieces;
        pieces.Add(bytes.data(), cut);
        pieces.Add(bytes.data() + cut, bytes.size() - cut);
        EXPECT_EQ(pieces.Lines(), expected) << testing::PrintToString(bytes) << " cut at " << cut;
    }
}

}  // namespace
