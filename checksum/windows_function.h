// A system function that some Windows versions lack, called through a pointer
// found by name at run time rather than linked: a program that linked it would
// not start there. Each is stated once, with its type and its name:
//
//     WINDOWS_FUNCTION(BOOL, SetDefaultDllDirectories, DWORD flags);
//
// which gives the pointer type SetDefaultDllDirectoriesFunction and
// FindSetDefaultDllDirectories(module), which looks it up in a module the
// process has loaded: nullptr where the system has none.
#ifndef PELORIN_CHECKSUM_WINDOWS_FUNCTION_H
#define PELORIN_CHECKSUM_WINDOWS_FUNCTION_H

#include <windows.h>

// Through void (*)(void), the type that casts to any other function's.
#define WINDOWS_FUNCTION(returns, name, ...)                                                                      \
    typedef returns(WINAPI* name##Function)(__VA_ARGS__);                                                         \
    inline name##Function Find##name(HMODULE module)                                                              \
    {                                                                                                             \
        return reinterpret_cast<name##Function>(reinterpret_cast<void (*)(void)>(GetProcAddress(module, #name))); \
    }

#endif
