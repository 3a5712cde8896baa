/*
 * Pins down two byte-level output helpers: the text-mode translation, checked first on strings and
 * then through a file written, closed and read back, and the padding of strings with leading
 * zeros.
 */
#include "files/text_mode_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "pages/zero_filled.h"

namespace {

TEST(TextModeStream, EveryLineFeedBecomesCrLf) {
    EXPECT_EQ(palvero::TextModeBytes("a\nb"), "a\r\nb");
    // A CR already before the LF is kept, so CR LF grows to three bytes.
    EXPECT_EQ(palvero::TextModeBytes("<T>\r\n"), "<T>\r\r\n");
    EXPECT_EQ(palvero::TextModeBytes("\n\n"), "\r\n\r\n");
    EXPECT_EQ(palvero::TextModeBytes("no break"), "no break");
}

TEST(TextModeStream, FileGetsTranslatedBytes) {
    const std::string path = ::testing::TempDir() + "/text_mode_stream_test.txt";
    palvero::TextModeFile file;
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(file.Write("x\r\n"));
    ASSERT_TRUE(file.Flush());
    ASSERT_TRUE(file.Write("y\n"));
    ASSERT_TRUE(file.Close());
    // Binary mode keeps the reading side from translating line ends itself.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "x\r\r\ny\r\n");
    std::remove(path.c_str());
    // After Close the object refuses further writes.
    EXPECT_FALSE(file.Write("z"));
    EXPECT_FALSE(file.Open("/nonexistent-folder/x.txt"));
}

TEST(ZeroFilled, PadsButNeverCuts) {
    EXPECT_EQ(palvero::ZeroFilled("", 5), "00000");
    EXPECT_EQ(palvero::ZeroFilled("7", 5), "00007");
    EXPECT_EQ(palvero::ZeroFilled("12345", 5), "12345");
    EXPECT_EQ(palvero::ZeroFilled("123456", 5), "123456");
    // The space counts as a character: two given, three zeros put before them.
    EXPECT_EQ(palvero::ZeroFilled(" 1", 5), "000 1");
    EXPECT_EQ(palvero::ZeroFilled("3", 3), "003");
}

}  // namespace
