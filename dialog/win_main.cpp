#include "checksum/command_line.h"
#include "checksum/windows_function.h"
#include "dialog/main_dialog.h"
#include "resources/resource.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows keeps names in UTF-16");

namespace {

WINDOWS_FUNCTION(BOOL, SetDefaultDllDirectories, DWORD directoryFlags);
const DWORD kSearchSystem32Only = 0x00000800; // LOAD_LIBRARY_SEARCH_SYSTEM32

// Windows looks for a DLL that a system library loads by module name in the
// program's own folder first: run from Downloads, Pelorin would run any such
// DLL a drive-by download left there (the file-open dialog loads several).
// From here on only System32 is searched. Windows 7 without update KB2533623
// lacks the call, so it is looked up.
void SearchSystem32OnlyForDlls()
{
    const SetDefaultDllDirectoriesFunction setDefaultDllDirectories =
        FindSetDefaultDllDirectories(GetModuleHandleW(L"kernel32.dll"));
    if (setDefaultDllDirectories != nullptr)
        setDefaultDllDirectories(kSearchSystem32Only);
}

#if defined(__GNUC__)
// The runtime runs its constructors before WinMain, and the stack protector's
// among them seeds the canary through the cryptographic provider, which loads
// DLLs by name. Priority 101, the first a program may take, runs before them.
__attribute__((constructor(101))) void SearchSystem32OnlyFromTheStart()
{
    SearchSystem32OnlyForDlls();
}
#endif

} // namespace

// The tail is cut from the process command line here, in UTF-16
// (checksum/name_road.h): the one the runtime's start-up code hands over is the copy in the
// ANSI code page, and it takes bytes from 0x80 up for blanks and pairs every quote.
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
#if !defined(__GNUC__)
    // MSVC's runtime seeds its stack cookie without loading any DLL.
    SearchSystem32OnlyForDlls();
#endif
    ExtractCommandLineFile(CommandLineTail(reinterpret_cast<const char16_t*>(GetCommandLineW())));
    g_hInstance = hInstance;
    // A Unicode dialog makes Unicode controls, which keep their texts in UTF-16:
    // an ANSI edit control keeps the ANSI code page, where a name loses the
    // characters it lacks.
    return static_cast<int>(DialogBoxParamW(hInstance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDialogProc, 0));
}
