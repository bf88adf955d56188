#include "checksum/checksum.h"
#include "dialog/main_dialog.h"
#include "resources/resource.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows keeps names in UTF-16");

// The tail is cut from the process command line here, in UTF-16: the one the
// runtime's start-up code hands over is the code page 936 copy, where a
// character it lacks becomes a look-alike, and it takes bytes from 0x80 up for
// blanks and pairs every quote.
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    ExtractCommandLineFile(CommandLineTail(reinterpret_cast<const char16_t*>(GetCommandLineW())));
    g_hInstance = hInstance;
    return static_cast<int>(DialogBoxParamA(hInstance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, MainDialogProc, 0));
}
