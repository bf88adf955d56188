#include "checksum/checksum.h"

#include <cstring>

char g_szCmdLineFile[260];

namespace {

// Lead bytes of code page 936's double-byte characters.
bool IsLeadByte(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 0x81 && byte <= 0xFE;
}

// Length of the text's longest prefix of whole characters.
int WholeCharacterLength(const char* text, int length)
{
    int at = 0;
    while (at < length) {
        const int size = IsLeadByte(text[at]) ? 2 : 1;
        if (at + size > length)
            break;
        at += size;
    }
    return at;
}

} // namespace

const char* CommandLineTail(const char* commandLine)
{
    const char* p = commandLine;
    if (*p == '"') {
        // The second byte of a double-byte character is never a quote.
        for (++p; *p != '\0' && *p != '"'; ++p) {
            if (IsLeadByte(*p) && p[1] != '\0')
                ++p;
        }
        if (*p == '"')
            ++p;
    } else {
        while (static_cast<unsigned char>(*p) > 0x20)
            ++p;
    }
    while (*p != '\0' && static_cast<unsigned char>(*p) <= 0x20)
        ++p;
    return p;
}

void ExtractCommandLineFile(const char* tail)
{
    const int last = kFileNameSize - 1;
    int length = 0;
    if (std::strchr(tail, '"') != nullptr) {
        for (const char* p = tail; *p != '\0' && length < kFileNameSize; ++p) {
            if (*p != '"')
                g_szCmdLineFile[length++] = *p;
        }
    } else {
        while (tail[length] != '\0' && length < last) {
            g_szCmdLineFile[length] = tail[length];
            ++length;
        }
    }
    // A cut never splits a double-byte character, which would leave a name that
    // is not the one shown.
    if (length >= last)
        length = WholeCharacterLength(g_szCmdLineFile, last);
    // Terminating here also clears an older, longer name.
    g_szCmdLineFile[length] = '\0';
    g_szCmdLineFile[last] = '\0';
}
