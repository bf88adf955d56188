// The command-line file name: always terminated, the whole tail less its
// quotes; and the tail of a whole command line. Input bytes pair up into
// UTF-16 units, low byte first.
#include "checksum/command_line.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The line ends at its first zero unit, as a C string does, and holds at
    // most what a command line holds; it lives in a buffer of its exact size,
    // so that reading past its end is caught.
    std::vector<char16_t> line;
    for (std::size_t i = 0; i + 1 < size && line.size() < kLongestNameSize - 1; i += 2) {
        const char16_t unit = static_cast<char16_t>(data[i] | data[i + 1] << 8);
        if (unit == u'\0')
            break;
        line.push_back(unit);
    }
    const std::size_t length = line.size();
    line.push_back(u'\0');

    // Something left by an earlier call must not survive.
    std::fill(g_szCmdLineFile, g_szCmdLineFile + kLongestNameSize, u'z');
    ExtractCommandLineFile(line.data());
    std::u16string expected;
    for (std::size_t i = 0; i < length; ++i)
        if (line[i] != u'"')
            expected += line[i];
    if (std::find(g_szCmdLineFile, g_szCmdLineFile + kLongestNameSize, u'\0') == g_szCmdLineFile + kLongestNameSize)
        std::abort();
    if (std::u16string(g_szCmdLineFile) != expected)
        std::abort();

    // The same units as a whole command line: its tail lies inside it and does
    // not start with a blank or a control unit.
    const char16_t* cut = CommandLineTail(line.data());
    if (cut < line.data() || cut > line.data() + length || (*cut != u'\0' && *cut <= 0x20))
        std::abort();
    return 0;
}
