// The system the Windows tests run on: its folders, Wine or Windows, WoW64.
#ifndef PELORIN_TESTS_SUPPORT_WINDOWS_SYSTEM_H
#define PELORIN_TESTS_SUPPORT_WINDOWS_SYSTEM_H
#if defined(_WIN32)

#include "checksum/windows_function.h"
#include "support/skip.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace test_support {

// The system's folders as a program names them, in the Windows folder the
// system names (not always C:\Windows): on 64-bit Windows a 32-bit program
// sees SysWOW64's files by System32's name (the file-system redirector) and
// System32 itself as Sysnative; the 64-bit one has neither.
inline std::wstring WindowsFolder()
{
    wchar_t folder[MAX_PATH] = {};
    GetSystemWindowsDirectoryW(folder, MAX_PATH);
    return std::wstring(folder) + L"\\";
}
const std::wstring kSystem32 = WindowsFolder() + L"System32\\";
const std::wstring kSysWow64 = WindowsFolder() + L"SysWOW64\\";
const std::wstring kSysnative = WindowsFolder() + L"Sysnative\\";

// Wine, rather than Windows itself: its ntdll has a function of its own.
WINDOWS_FUNCTION(const char*, wine_get_version, void);
inline bool UnderWine()
{
    return Findwine_get_version(GetModuleHandleW(L"ntdll.dll")) != nullptr;
}

// Why the system's file-open dialog goes down when OK is pressed on a typed
// name longer than its buffer, where it is known to; empty elsewhere, where it
// refuses the name (FNERR_BUFFERTOOSMALL) and the program goes on. Wine 10's
// 32-bit comdlg32 reads through a bad pointer there, in any program, whatever
// the size of the record it is given; Wine 8's refuses the name, and so does
// Wine 10's 64-bit one. As Wine's own tests mark a known failure with
// todo_wine, the cases that meet it expect it there and fail once a Wine of
// this mark no longer goes down.
inline std::string OpenDialogGoesDownOnALongName()
{
    const wine_get_versionFunction wineVersion = Findwine_get_version(GetModuleHandleW(L"ntdll.dll"));
    if (wineVersion == nullptr || sizeof(void*) != 4 || std::strtol(wineVersion(), nullptr, 10) < 10)
        return "";
    return std::string("the 32-bit file-open dialog of Wine ") + wineVersion() +
           " reads through a bad pointer on a typed name longer than its buffer";
}

inline bool UnderWow64()
{
    BOOL wow64 = FALSE; // a 64-bit process never runs under WoW64: the system says FALSE
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

// Whether a test may write its fixtures beside the system's files, in System32
// and SysWOW64: under Wine, whose prefix is the tests' own, always; on Windows
// itself only where asked, by PELORIN_TEST_SYSTEM32=1 (docs/development.md),
// and as an administrator. A fixture that may not be written skips its case.
inline bool MayWriteSystemFolders()
{
    const char* asked = std::getenv("PELORIN_TEST_SYSTEM32");
    return UnderWine() || (asked != nullptr && std::strcmp(asked, "1") == 0);
}
#define SKIP_UNLESS_SYSTEM_FOLDERS_WRITABLE()                                                                      \
    SKIP_UNLESS(test_support::MayWriteSystemFolders(), "writes its fixtures in System32, which on Windows itself " \
                                                       "it does only where PELORIN_TEST_SYSTEM32=1 asks")
// Writes a fixture file beside the system's files; where Windows denies the
// right (no administrator), the case skips.
inline void WriteSystemFixture(const std::wstring& name, const std::string& content)
{
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED && !UnderWine())
        GTEST_SKIP() << "no right to write in the system's folders: " << name;
    DWORD written = 0;
    const bool done = file != INVALID_HANDLE_VALUE &&
                      WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
                      written == content.size();
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    ASSERT_TRUE(done) << "could not write the fixture file " << name;
}

// System32 itself, by a name this process sees it by.
inline std::wstring NativeSystem32()
{
    return UnderWow64() ? kSysnative : kSystem32;
}

} // namespace test_support

#endif
#endif
