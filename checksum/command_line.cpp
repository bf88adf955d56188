#include "checksum/command_line.h"

char16_t g_szCmdLineFile[kLongestNameSize];

namespace {

bool IsBlankOrControl(char16_t unit)
{
    return unit >= 0x01 && unit <= 0x20;
}

} // namespace

// In UTF-16 no unit of another character is ever a quote or a blank.
const char16_t* CommandLineTail(const char16_t* commandLine)
{
    const char16_t* p = commandLine;
    if (*p == u'"') {
        for (++p; *p != u'\0' && *p != u'"'; ++p) {}
        if (*p == u'"')
            ++p;
    } else {
        while (*p > 0x20)
            ++p;
    }
    while (IsBlankOrControl(*p))
        ++p;
    return p;
}

// The name is taken whole: cut short, it could name another file than the
// one the user gave. The Calculate command refuses one too long to open.
void ExtractCommandLineFile(const char16_t* tail)
{
    int length = 0;
    for (const char16_t* p = tail; *p != u'\0' && length < kLongestNameSize - 1; ++p) {
        if (*p != u'"')
            g_szCmdLineFile[length++] = *p;
    }
    // Terminating here also clears an older, longer name.
    g_szCmdLineFile[length] = u'\0';
}
