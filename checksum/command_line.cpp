#include "checksum/checksum.h"

#include <cstring>

char g_szCmdLineFile[260];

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
    // Terminate here too, so that a second call never leaves an older, longer name behind.
    if (length < kFileNameSize)
        g_szCmdLineFile[length] = '\0';
    g_szCmdLineFile[last] = '\0';
}
