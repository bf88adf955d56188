#ifndef PELORIN_CHECKSUM_OPEN_NAMED_FILE_H
#define PELORIN_CHECKSUM_OPEN_NAMED_FILE_H

#include <cstdio>

// Opens the file a name denotes for reading, in binary mode, as the system's
// own programs see it: on 64-bit Windows, System32 is System32, not the
// 32-bit stand-ins of SysWOW64. On Windows no other program may write it while
// it is open, and one that is writing it already keeps it from opening. No
// stream when it cannot be opened.
std::FILE* OpenNamedFile(const char* name);
#if defined(_WIN32)
std::FILE* OpenNamedFile(const wchar_t* name);
#endif

#endif
