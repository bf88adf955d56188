// A system function that some Windows versions lack, called through a pointer
// found by name at run time rather than linked: a program that linked it would
// not start there. Each is stated once, with its type, its module and its name:
//
//     WINDOWS_FUNCTION(L"kernel32.dll", BOOL, SetDefaultDllDirectories, DWORD flags);
//
// which gives the pointer type SetDefaultDllDirectoriesFunction and
// FindSetDefaultDllDirectories(), which looks it up: nullptr where the system
// has none. A caller that calls it more than once keeps what it found.
#ifndef PELORIN_CHECKSUM_WINDOWS_FUNCTION_H
#define PELORIN_CHECKSUM_WINDOWS_FUNCTION_H

#include <windows.h>

// Through void (*)(void), the type that casts to any other function's.
#define WINDOWS_FUNCTION(module, returns, name, ...)                                            \
    typedef returns(WINAPI* name##Function)(__VA_ARGS__);                                       \
    inline name##Function Find##name()                                                          \
    {                                                                                           \
        return reinterpret_cast<name##Function>(                                                \
            reinterpret_cast<void (*)(void)>(GetProcAddress(GetModuleHandleW(module), #name))); \
    }

#endif
