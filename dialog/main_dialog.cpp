#include "dialog/main_dialog.h"

#include "checksum/checksum.h"
#include "resources/resource.h"

#include <commdlg.h>
#include <shellapi.h>

HINSTANCE g_hInstance;

namespace {

// Every road to a digest ends here, exactly as a press of the Calculate button.
void SendCalculate(HWND hwnd)
{
    SendMessageA(hwnd, WM_COMMAND, IDC_CALCULATE, 0);
}

void ShowFileAndCalculate(HWND hwnd, const char* name)
{
    SetDlgItemTextA(hwnd, IDC_FILE_NAME, name);
    SendCalculate(hwnd);
}

void OnCalculate(HWND hwnd)
{
    // One byte more than a file name holds tells a name that does not fit:
    // digesting its first 259 characters would digest another file than the one shown.
    char szFileName[kFileNameSize + 1] = {};
    char szResult[kDigestTextSize] = {};
    GetDlgItemTextA(hwnd, IDC_FILE_NAME, szFileName, sizeof szFileName);
    if (szFileName[kFileNameSize - 1] != '\0')
        SetDlgItemTextA(hwnd, IDC_MD5_VALUE, PELORIN_TEXT_INVALID_FILE_NAME);
    else {
        ComputeFileDigestText(szFileName, szResult);
        SetDlgItemTextA(hwnd, IDC_MD5_VALUE, szResult);
    }
}

void OnBrowse(HWND hwnd)
{
    // One entry shown as "*.*"; its pattern is empty.
    char szFilter[6] = {'*', '.', '*', '\0', '\0', '\0'};
    char szFileName[kFileNameSize] = {};
    OPENFILENAMEA openFileName = {};
    openFileName.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    openFileName.hwndOwner = hwnd;
    openFileName.hInstance = g_hInstance;
    openFileName.lpstrFilter = szFilter;
    openFileName.nFilterIndex = 0;
    openFileName.lpstrFile = szFileName;
    openFileName.nMaxFile = sizeof szFileName;
    openFileName.Flags = OFN_EXPLORER;
    openFileName.lpstrDefExt = "";
    if (GetOpenFileNameA(&openFileName))
        ShowFileAndCalculate(hwnd, szFileName);
}

void OnCompare(HWND hwnd)
{
    char szValue[kDigestTextSize] = {};
    char szReference[kDigestTextSize] = {};
    GetDlgItemTextA(hwnd, IDC_MD5_VALUE, szValue, sizeof szValue);
    GetDlgItemTextA(hwnd, IDC_REFERENCE, szReference, sizeof szReference);
    const CompareOutcome outcome = CompareWithReference(szValue, szReference);
    const UINT icon = CompareOutcomeIcon(outcome) == kIconInformation ? MB_ICONINFORMATION : MB_ICONERROR;
    MessageBoxA(hwnd, CompareOutcomeText(outcome), "", MB_OK | icon);
}

// A dropped name is taken whole, however long: the Calculate command then
// refuses one that does not fit a file name, where its first 259 characters
// would name another file. 32767 UTF-16 units, each up to two bytes in code page 936.
const int kDroppedNameSize = 65536;

void OnDropFiles(HWND hwnd, HDROP drop)
{
    char szFileName[kDroppedNameSize] = {};
    DragQueryFileA(drop, 0, szFileName, sizeof szFileName);
    DragFinish(drop);
    ShowFileAndCalculate(hwnd, szFileName);
}

void OnInitDialog(HWND hwnd)
{
    if (g_szCmdLineFile[0] != '\0')
        ShowFileAndCalculate(hwnd, g_szCmdLineFile);
    HICON icon = LoadIconA(g_hInstance, MAKEINTRESOURCEA(IDI_MAIN));
    SendMessageA(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    SetFocus(hwnd);
    SendMessageA(GetDlgItem(hwnd, IDC_REFERENCE), EM_LIMITTEXT, kDigestTextSize - 1, 0);
}

} // namespace

INT_PTR CALLBACK MainDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(hwnd);
        return TRUE;
    case WM_CLOSE:
        EndDialog(hwnd, 1);
        break;
    case WM_DROPFILES:
        OnDropFiles(hwnd, reinterpret_cast<HDROP>(wParam));
        break;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            EndDialog(hwnd, 1);
            break;
        case IDC_FILE_NAME:
            if (HIWORD(wParam) == EN_CHANGE)
                SetDlgItemTextA(hwnd, IDC_MD5_VALUE, "");
            break;
        case IDC_CALCULATE:
            OnCalculate(hwnd);
            break;
        case IDC_BROWSE:
            OnBrowse(hwnd);
            break;
        case IDC_COMPARE:
            OnCompare(hwnd);
            break;
        }
        break;
    }
    return FALSE;
}
