#include "checksum/checksum.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

std::string Pattern(std::size_t n)
{
    std::string text;
    for (std::size_t i = 0; i < n; ++i)
        text += static_cast<char>('a' + i % 26);
    return text;
}

TEST(ExtractCommandLineFile, Cases)
{
    const std::string long300 = Pattern(300);
    const std::string quotedLong = "\"" + long300.substr(0, 150) + "\"\"" + long300.substr(150) + "\"";
    const struct {
        std::string tail;
        std::string expected;
        const char* what;
    } cases[] = {
        {"", "", "empty tail"},
        {"\"C:\\My Files\\disk.iso\"", "C:\\My Files\\disk.iso", "quoted path"},
        {"C:\\My Files\\disk.iso", "C:\\My Files\\disk.iso", "unquoted path with a blank"},
        {"\"a.txt\" \"b.txt\"", "a.txt b.txt", "two quoted names are one"},
        {"C:\\a\"b.txt", "C:\\ab.txt", "quote in the middle"},
        {"\"", "", "only a quote"},
        {"\"\"\"\"", "", "only quotes"},
        {"C:\\file.txt  ", "C:\\file.txt  ", "trailing blanks stay"},
        {"  C:\\file.txt", "  C:\\file.txt", "leading blanks stay"},
        {"a\tb", "a\tb", "tab kept"},
        {long300, long300.substr(0, 259), "300 characters, no quotes"},
        {quotedLong, long300.substr(0, 259), "300 characters with quotes"},
        {Pattern(259), Pattern(259), "259 characters"},
        {Pattern(260), Pattern(259), "260 characters"},
        {"\"" + Pattern(259) + "\"", Pattern(259), "259 characters quoted"},
        {"\"" + Pattern(260) + "\"", Pattern(259), "260 characters quoted"},
        {Repeat('"', 400) + "x", "x", "many quotes before the name"},
        {"\xD6\xD0\xCE\xC4.txt", "\xD6\xD0\xCE\xC4.txt", "code page 936 name"},
        {"\x01\x1F name", "\x01\x1F name", "control characters kept"},
        {"   ", "   ", "only blanks"},
        {Pattern(10000), Pattern(259), "10,000 characters"},
        {"\"" + Pattern(10000) + "\"", Pattern(259), "10,000 characters quoted"},
        // 中 is D6 D0; a trail byte can look like a lead byte, so only a walk from the start tells.
        {Pattern(258) + "\xD6\xD0", Pattern(258), "cut inside a double-byte character"},
        {"\"" + Pattern(258) + "\xD6\xD0\"", Pattern(258), "quoted, cut inside a double-byte character"},
        {Pattern(257) + "\xD6\xD0" + "x", Pattern(257) + "\xD6\xD0", "cut after a double-byte character"},
        {"a" + Repeat('\xD6', 300), "a" + Repeat('\xD6', 258), "cut inside a run of double-byte characters"},
        {Repeat('\xD6', 300), Repeat('\xD6', 258), "cut after whole characters of equal bytes"},
    };
    for (const auto& c : cases) {
        ExtractCommandLineFile(c.tail.c_str());
        EXPECT_EQ(std::string(g_szCmdLineFile), c.expected) << c.what;
        EXPECT_EQ(g_szCmdLineFile[259], '\0') << c.what;
    }
}

TEST(CommandLineTail, WholeCommandLines)
{
    const struct {
        std::string commandLine;
        std::string tail;
        const char* what;
    } cases[] = {
        {"", "", "empty line"},
        {"Pelorin.exe", "", "no tail"},
        {"\"C:\\Tools\\Pelorin.exe\"", "", "quoted program, no tail"},
        {"\"C:\\Tools\\Pelorin.exe\" C:\\a.txt", "C:\\a.txt", "quoted program"},
        {"\"C:\\Tools\\Pelorin.exe\"C:\\a.txt", "C:\\a.txt", "nothing between the quote and the tail"},
        {"\"C:\\Tools\\Pelorin.exe\" \"C:\\My Files\\a.txt\"", "\"C:\\My Files\\a.txt\"", "quoted name stays quoted"},
        {"C:\\Tools\\Pelorin.exe C:\\a.txt", "C:\\a.txt", "unquoted program"},
        {"C:\\My Tools\\Pelorin.exe a.txt", "Tools\\Pelorin.exe a.txt", "an unquoted program ends at its first blank"},
        {"Pelorin.exe\t\x01\x1F \t C:\\a.txt \t", "C:\\a.txt \t", "tabs and control bytes skipped, trailing kept"},
        {"Pelorin.exe    ", "", "only blanks after the program"},
        {"\"C:\\Tools\\Pelorin.exe", "", "quote never closed"},
        {"\"\" a.txt", "a.txt", "empty quoted program"},
        {"\"C:\\a\"b\\Pelorin.exe\" x", "b\\Pelorin.exe\" x", "the program ends at the second quote"},
        // 工具 is B9 A4 BE DF: bytes from 0x80 up are not blanks.
        {"D:\\\xB9\xA4\xBE\xDF\\Pelorin.exe C:\\a.txt", "C:\\a.txt", "unquoted program in a Chinese folder"},
        {"\"D:\\\xB9\xA4\xBE\xDF\\Pelorin.exe\" \xD6\xD0\xCE\xC4.txt", "\xD6\xD0\xCE\xC4.txt", "Chinese name"},
        {"Pelorin.exe \xA1\xA1x", "\xA1\xA1x", "a full-width blank is a character, not a blank"},
        {"Pelorin.exe \x80\xFF", "\x80\xFF", "high bytes at the start of the tail"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(CommandLineTail(c.commandLine.c_str())), c.tail) << c.what;
}

// A long name followed by a short one leaves nothing of the first behind.
TEST(ExtractCommandLineFile, LaterCallReplacesTheWholeName)
{
    ExtractCommandLineFile(Pattern(300).c_str());
    ExtractCommandLineFile("\"ab\"");
    EXPECT_STREQ(g_szCmdLineFile, "ab");
    ExtractCommandLineFile(Pattern(300).c_str());
    ExtractCommandLineFile("cd");
    EXPECT_STREQ(g_szCmdLineFile, "cd");
}

} // namespace
