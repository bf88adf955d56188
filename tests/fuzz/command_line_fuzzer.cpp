// The command-line file name: always terminated, at most 259 characters, the
// tail less its quotes, cut before 259 characters without splitting a
// double-byte character of code page 936; and the tail of a whole command line.
#include "checksum/checksum.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string ExpectedName(const std::string& tail)
{
    std::string name;
    for (char c : tail)
        if (c != '"')
            name += c;
    if (tail.find('"') == std::string::npos && name.size() > 259)
        name.resize(259);
    if (name.size() >= 259) {
        std::size_t at = 0;
        while (at < 259) {
            const unsigned char byte = static_cast<unsigned char>(name[at]);
            const std::size_t width = byte >= 0x81 && byte <= 0xFE ? 2 : 1;
            if (at + width > 259)
                break;
            at += width;
        }
        name.resize(at);
    }
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The tail ends at its first zero byte, as a C string does; it lives in a
    // buffer of its exact size, so that reading past its end is caught.
    const std::size_t length = std::find(data, data + size, 0) - data;
    std::vector<char> tail(data, data + length);
    tail.push_back('\0');

    // Something left by an earlier call must not survive.
    std::memset(g_szCmdLineFile, 'z', sizeof g_szCmdLineFile);
    ExtractCommandLineFile(tail.data());

    const char* end = static_cast<const char*>(std::memchr(g_szCmdLineFile, '\0', sizeof g_szCmdLineFile));
    if (end == nullptr || end - g_szCmdLineFile > 259)
        std::abort();
    if (std::string(g_szCmdLineFile) != ExpectedName(std::string(tail.data())))
        std::abort();

    // The same bytes as a whole command line: its tail lies inside it and does
    // not start with a blank or a control byte.
    const char* cut = CommandLineTail(tail.data());
    if (cut < tail.data() || cut > tail.data() + length ||
        (*cut != '\0' && static_cast<unsigned char>(*cut) <= 0x20))
        std::abort();
    return 0;
}
