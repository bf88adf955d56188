#include "checksum/checksum.h"
#include "dialog/main_dialog.h"
#include "resources/resource.h"

// The tail is cut from the process command line here: the one the runtime's
// start-up code hands over takes bytes from 0x80 up for blanks and pairs every
// quote, which mangles Chinese names and names after a quoted program.
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    ExtractCommandLineFile(CommandLineTail(GetCommandLineA()));
    g_hInstance = hInstance;
    return static_cast<int>(DialogBoxParamA(hInstance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, MainDialogProc, 0));
}
