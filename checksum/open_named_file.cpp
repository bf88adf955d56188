#include "checksum/open_named_file.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "checksum/windows_function.h"

#include <share.h>

#include <cstdlib>

namespace {

// Shared for reading only, as Windows programs read a file: one that another
// program has open for writing is refused, and none can open it for writing
// while it is read. A writer that keeps its handle open may rewrite the file
// in place without its size or time changing until it closes.
std::FILE* OpenForReading(const char* name)
{
    return _fsopen(name, "rb", _SH_DENYWR);
}

std::FILE* OpenForReading(const wchar_t* name)
{
    return _wfsopen(name, L"rb", _SH_DENYWR);
}

#if defined(_WIN64)
// A 64-bit program sees System32 as it is.
template <typename Char>
std::FILE* OpenAsTheSystemSeesIt(const Char* name)
{
    return OpenForReading(name);
}
#else
WINDOWS_FUNCTION(BOOL, Wow64DisableWow64FsRedirection, PVOID* saved);
WINDOWS_FUNCTION(BOOL, Wow64RevertWow64FsRedirection, PVOID saved);

// A 32-bit program on 64-bit Windows gets the file-system redirector's view:
// System32's files are swapped for SysWOW64's. The redirector is turned off for
// this one open, on this thread; the calls are looked up, since a Windows
// without WoW64 may lack them. They are looked up at each open, which costs
// nothing beside it: keeping them in a static would bring the C++ runtime's
// guard for it, and its threads and exceptions, into the program.
template <typename Char>
std::FILE* OpenAsTheSystemSeesIt(const Char* name)
{
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    const Wow64DisableWow64FsRedirectionFunction disable = FindWow64DisableWow64FsRedirection(kernel);
    const Wow64RevertWow64FsRedirectionFunction revert = FindWow64RevertWow64FsRedirection(kernel);
    PVOID saved = nullptr;
    if (disable == nullptr || revert == nullptr || !disable(&saved))
        return OpenForReading(name);

    // Nothing else runs while redirection is off: this thread cannot load
    // system libraries correctly meanwhile.
    _doserrno = 0;
    std::FILE* stream = OpenForReading(name);
    const unsigned long error = _doserrno;
    revert(saved);

    // Some names exist only for a 32-bit program: the Sysnative alias, and
    // SysWOW64's files that its file-open dialog lists under System32. Only
    // such a name, found nowhere natively, is opened once more as the program
    // sees it; any other failure stands, so a native file that exists is never
    // replaced by its 32-bit stand-in.
    if (stream == nullptr && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND))
        stream = OpenForReading(name);
    return stream;
}
#endif

} // namespace

std::FILE* OpenNamedFile(const char* name)
{
    return OpenAsTheSystemSeesIt(name);
}

std::FILE* OpenNamedFile(const wchar_t* name)
{
    return OpenAsTheSystemSeesIt(name);
}
#else
std::FILE* OpenNamedFile(const char* name)
{
    return std::fopen(name, "rb");
}
#endif
