// A stand-in for Pelorin that the driver's own tests drive: Pelorin's own
// dialog template, whose fields change late, as a busy machine's window may.
//   pelorin_stand_in [MILLISECONDS] [--exit-late]
// Its file-name field reads "late.txt" once the milliseconds (1000 unless
// told) have passed since it showed, and its MD5 value field "late" half a
// second after that, as a digest comes after its name. It tells by its exit
// code how it was closed: 3 through its close box (the system command
// SC_CLOSE), 4 by a bare WM_CLOSE. With --exit-late it ends by itself with exit
// code 5, half a second after its value shows.
#include "pelorin_driver.h"
#include "resources/resource.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

const UINT_PTR kShowName = 1;
const UINT_PTR kShowValue = 2;
const UINT_PTR kExit = 3;
UINT g_fieldsAfter = 1000;
bool g_exitLate = false;
bool g_closeBoxPressed = false;

INT_PTR CALLBACK StandInProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    switch (message) {
    case WM_INITDIALOG:
        SetTimer(hwnd, kShowName, g_fieldsAfter, nullptr);
        return TRUE;
    case WM_TIMER:
        KillTimer(hwnd, wParam);
        if (wParam == kShowName) {
            SetDlgItemTextW(hwnd, IDC_FILE_NAME, L"late.txt");
            SetTimer(hwnd, kShowValue, 500, nullptr);
        } else if (wParam == kShowValue) {
            SetDlgItemTextW(hwnd, IDC_MD5_VALUE, L"late");
            if (g_exitLate)
                SetTimer(hwnd, kExit, 500, nullptr);
        } else {
            EndDialog(hwnd, 5);
        }
        return TRUE;
    case WM_SYSCOMMAND:
        g_closeBoxPressed = g_closeBoxPressed || (wParam & 0xFFF0) == SC_CLOSE;
        return FALSE;
    case WM_CLOSE:
        EndDialog(hwnd, g_closeBoxPressed ? 3 : 4);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--exit-late") == 0)
            g_exitLate = true;
        else
            g_fieldsAfter = static_cast<UINT>(std::strtoul(argv[i], nullptr, 10));
    }
    HMODULE pelorin = LoadLibraryExW(driver::PelorinPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (pelorin == nullptr)
        return 10;
    const INT_PTR result = DialogBoxParamW(pelorin, MAKEINTRESOURCEW(IDD_MAIN), nullptr, StandInProc, 0);
    FreeLibrary(pelorin);
    return static_cast<int>(result);
}
