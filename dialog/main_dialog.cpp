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

// Names travel in UTF-16, as the system keeps them: its code page 936 copy
// turns a character it lacks into a look-alike, which may name another file.
void ShowFileAndCalculate(HWND hwnd, const wchar_t* name)
{
    SetDlgItemTextW(hwnd, IDC_FILE_NAME, name);
    SendCalculate(hwnd);
}

void OnCalculate(HWND hwnd)
{
    // One unit more than a file name holds tells a name that does not fit:
    // digesting its first 259 characters would digest another file than the one shown.
    wchar_t szFileName[kFileNameSize + 1] = {};
    char szResult[kDigestTextSize] = {};
    GetDlgItemTextW(hwnd, IDC_FILE_NAME, szFileName, kFileNameSize + 1);
    ComputeFileDigestTextW(szFileName, szResult);
    SetDlgItemTextA(hwnd, IDC_MD5_VALUE, szResult);
}

// The file-open dialog moves the process's current folder as the user walks
// through folders, even when cancelled; a relative name always means the
// folder Pelorin was started in.
void OnBrowse(HWND hwnd)
{
    wchar_t szStartFolder[MAX_PATH] = {};
    const DWORD folderLength = GetCurrentDirectoryW(MAX_PATH, szStartFolder);
    // One entry shown as "*.*"; its pattern is empty.
    wchar_t szFilter[6] = {L'*', L'.', L'*', L'\0', L'\0', L'\0'};
    wchar_t szFileName[kFileNameSize] = {};
    OPENFILENAMEW openFileName = {};
    openFileName.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    openFileName.hwndOwner = hwnd;
    openFileName.hInstance = g_hInstance;
    openFileName.lpstrFilter = szFilter;
    openFileName.nFilterIndex = 0;
    openFileName.lpstrFile = szFileName;
    openFileName.nMaxFile = kFileNameSize;
    openFileName.Flags = OFN_EXPLORER;
    openFileName.lpstrDefExt = L"";
    const BOOL chosen = GetOpenFileNameW(&openFileName);
    if (folderLength > 0 && folderLength < MAX_PATH)
        SetCurrentDirectoryW(szStartFolder);
    if (chosen)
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

// A dropped name is taken whole, however long (up to 32767 UTF-16 units): the
// Calculate command then refuses one that does not fit a file name, where its
// first 259 characters would name another file.
void OnDropFiles(HWND hwnd, HDROP drop)
{
    // While a message box or the file-open dialog is up the window is
    // disabled, and what it shows belongs to that box: Windows delivers no
    // drop then, but Wine does.
    if (!IsWindowEnabled(hwnd)) {
        DragFinish(drop);
        return;
    }
    wchar_t szFileName[kLongestNameSize] = {};
    DragQueryFileW(drop, 0, szFileName, kLongestNameSize);
    DragFinish(drop);
    ShowFileAndCalculate(hwnd, szFileName);
}

void OnInitDialog(HWND hwnd)
{
    if (g_szCmdLineFile[0] != u'\0')
        ShowFileAndCalculate(hwnd, reinterpret_cast<const wchar_t*>(g_szCmdLineFile));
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
