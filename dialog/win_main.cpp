#include "checksum/checksum.h"
#include "dialog/main_dialog.h"
#include "resources/resource.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int)
{
    ExtractCommandLineFile(lpCmdLine);
    g_hInstance = hInstance;
    return static_cast<int>(DialogBoxParamA(hInstance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, MainDialogProc, 0));
}
