#include "checksum/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string Repeat(char16_t c, std::size_t n)
{
    return std::u16string(n, c);
}

std::u16string Pattern(std::size_t n)
{
    std::u16string text;
    for (std::size_t i = 0; i < n; ++i)
        text += static_cast<char16_t>(u'a' + i % 26);
    return text;
}

TEST(ExtractCommandLineFile, Cases)
{
    const std::u16string long300 = Pattern(300);
    const std::u16string quotedLong = u"\"" + long300.substr(0, 150) + u"\"\"" + long300.substr(150) + u"\"";
    const std::u16string longest = Pattern(kLongestNameSize - 1);
    const struct {
        std::u16string tail;
        std::u16string expected;
        const char* what;
    } cases[] = {
        {u"", u"", "empty tail"},
        {u"\"C:\\My Files\\disk.iso\"", u"C:\\My Files\\disk.iso", "quoted path"},
        {u"C:\\My Files\\disk.iso", u"C:\\My Files\\disk.iso", "unquoted path with a blank"},
        {u"\"a.txt\" \"b.txt\"", u"a.txt b.txt", "two quoted names are one"},
        {u"C:\\a\"b.txt", u"C:\\ab.txt", "quote in the middle"},
        {u"\"", u"", "only a quote"},
        {u"\"\"\"\"", u"", "only quotes"},
        {u"C:\\file.txt  ", u"C:\\file.txt  ", "trailing blanks stay"},
        {u"  C:\\file.txt", u"  C:\\file.txt", "leading blanks stay"},
        {u"a\tb", u"a\tb", "tab kept"},
        {u"\x01\x1F name", u"\x01\x1F name", "control characters kept"},
        {u"   ", u"   ", "only blanks"},
        {Repeat(u'"', 400) + u"x", u"x", "many quotes before the name"},
        {u"中文.txt", u"中文.txt", "a name code page 936 holds"},
        {u"\"D:\\cr\u00E2ne \U0001F3B5\\\uD55C\uAD6D.txt\"", u"D:\\cr\u00E2ne \U0001F3B5\\\uD55C\uAD6D.txt",
         "characters code page 936 lacks, one outside the BMP"},
        // Too long to open: taken whole, so that it is refused rather than cut
        // into the name of another file.
        {long300, long300, "300 characters, no quotes"},
        {quotedLong, long300, "300 characters with quotes"},
        {u"\"" + Pattern(260) + u"\"", Pattern(260), "260 characters quoted"},
        {longest, longest, "the longest command line"},
    };
    for (const auto& c : cases) {
        ExtractCommandLineFile(c.tail.c_str());
        EXPECT_EQ(std::u16string(g_szCmdLineFile), c.expected) << c.what;
    }
}

TEST(CommandLineTail, WholeCommandLines)
{
    const struct {
        std::u16string commandLine;
        std::u16string tail;
        const char* what;
    } cases[] = {
        {u"", u"", "empty line"},
        {u"Pelorin.exe", u"", "no tail"},
        {u"\"C:\\Tools\\Pelorin.exe\"", u"", "quoted program, no tail"},
        {u"\"C:\\Tools\\Pelorin.exe\" C:\\a.txt", u"C:\\a.txt", "quoted program"},
        {u"\"C:\\Tools\\Pelorin.exe\"C:\\a.txt", u"C:\\a.txt", "nothing between the quote and the tail"},
        {u"\"C:\\Tools\\Pelorin.exe\" \"C:\\My Files\\a.txt\"", u"\"C:\\My Files\\a.txt\"", "quoted name stays quoted"},
        {u"C:\\Tools\\Pelorin.exe C:\\a.txt", u"C:\\a.txt", "unquoted program"},
        {u"C:\\My Tools\\Pelorin.exe a.txt", u"Tools\\Pelorin.exe a.txt",
         "an unquoted program ends at its first blank"},
        {u"Pelorin.exe\t\x01\x1F \t C:\\a.txt \t", u"C:\\a.txt \t", "tabs and control units skipped, trailing kept"},
        {u"Pelorin.exe\tD:\\My Files\\a.iso", u"D:\\My Files\\a.iso", "a tab ends the program as a blank does"},
        {u"Pelorin.exe\u0001D:\\a.iso", u"D:\\a.iso", "so does any unit up to 0x20"},
        {u"Pelorin.exe    ", u"", "only blanks after the program"},
        {u"\"C:\\Tools\\Pelorin.exe", u"", "quote never closed"},
        {u"\"\" a.txt", u"a.txt", "empty quoted program"},
        {u"\"C:\\a\"b\\Pelorin.exe\" x", u"b\\Pelorin.exe\" x", "the program ends at the second quote"},
        {u"D:\\工具\\Pelorin.exe C:\\a.txt", u"C:\\a.txt", "unquoted program in a Chinese folder"},
        {u"\"D:\\工具\\Pelorin.exe\" 中文.txt", u"中文.txt", "Chinese name"},
        {u"D:\\\U0001F3B5\\Pelorin.exe \U0001F3B5.txt", u"\U0001F3B5.txt", "a character outside the BMP"},
        {u"Pelorin.exe \u3000x", u"\u3000x", "a full-width blank is a character, not a blank"},
        {u"Pelorin.exe \u0080\uFFFF", u"\u0080\uFFFF", "high units at the start of the tail"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::u16string(CommandLineTail(c.commandLine.c_str())), c.tail) << c.what;
}

// A long name followed by a short one leaves nothing of the first behind.
TEST(ExtractCommandLineFile, LaterCallReplacesTheWholeName)
{
    ExtractCommandLineFile(Pattern(300).c_str());
    ExtractCommandLineFile(u"\"ab\"");
    EXPECT_EQ(std::u16string(g_szCmdLineFile), u"ab");
    ExtractCommandLineFile(Pattern(300).c_str());
    ExtractCommandLineFile(u"cd");
    EXPECT_EQ(std::u16string(g_szCmdLineFile), u"cd");
}

} // namespace
