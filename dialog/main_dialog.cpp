#include "dialog/main_dialog.h"

#include "checksum/command_line.h"
#include "checksum/compare.h"
#include "checksum/file_digest.h"
#include "checksum/name_road.h"
#include "resources/resource.h"

#include <commdlg.h>
#include <shellapi.h>

HINSTANCE g_hInstance;

namespace {

// A name from the command line, a drop or the file-open dialog is digested as
// a press of the Calculate button digests a typed one.
void SendCalculate(HWND hwnd)
{
    SendMessageW(hwnd, WM_COMMAND, IDC_CALCULATE, 0);
}

// The window's texts go through the UTF-16 interface, so they read right
// whatever the system's code page for non-Unicode programs is.
void SetText(HWND hwnd, int id, const char16_t* text)
{
    SetDlgItemTextW(hwnd, id, reinterpret_cast<const wchar_t*>(text));
}

// Names travel in UTF-16 (checksum/name_road.h).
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
    char16_t szShown[kDigestTextSize] = {};
    GetDlgItemTextW(hwnd, IDC_FILE_NAME, szFileName, kFileNameSize + 1);
    FileDigest digest;
    ComputeFileDigestW(szFileName, &digest);
    FileDigestText(digest, szShown);
    SetText(hwnd, IDC_MD5_VALUE, szShown);
}

// The file-open dialog may move the process's current folder as the user
// walks through folders (Wine's does, even when cancelled); a relative name
// always means the folder Pelorin was started in.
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

// Both fields are read in UTF-16, where each holds at most 32 units: the
// reference field's limit counts characters, so an ANSI read of 33
// bytes could cut its text, even in the middle of a character. And in another
// code page, the Chinese texts of both would read as the same question marks.
void OnCompare(HWND hwnd)
{
    wchar_t szValue[kDigestTextSize] = {};
    wchar_t szReference[kDigestTextSize] = {};
    GetDlgItemTextW(hwnd, IDC_MD5_VALUE, szValue, kDigestTextSize);
    GetDlgItemTextW(hwnd, IDC_REFERENCE, szReference, kDigestTextSize);
    const CompareOutcome outcome = CompareWithReference(reinterpret_cast<const char16_t*>(szValue),
                                                        reinterpret_cast<const char16_t*>(szReference));
    const UINT icon = outcome == kCompareMatch ? MB_ICONINFORMATION : MB_ICONERROR;
    MessageBoxW(hwnd, reinterpret_cast<const wchar_t*>(CompareOutcomeText(outcome)), L"", MB_OK | icon);
}

// A dropped name is taken whole, however long (up to 32767 UTF-16 units): the
// Calculate command then refuses one that does not fit a file name, where its
// first 259 characters would name another file.
void OnDropFiles(HWND hwnd, HDROP drop)
{
    // While a message box or the file-open dialog is up the window is
    // disabled, and what it shows belongs to that box; Wine still delivers
    // a drop then, and a disabled window may be handed one elsewhere too.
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
    HICON icon = LoadIconW(g_hInstance, MAKEINTRESOURCEW(IDI_MAIN));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    SetFocus(hwnd);
    SendMessageW(GetDlgItem(hwnd, IDC_REFERENCE), EM_LIMITTEXT, kDigestTextSize - 1, 0);
}

} // namespace

INT_PTR CALLBACK MainDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM)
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
                SetText(hwnd, IDC_MD5_VALUE, u"");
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
        default:
            break;
        }
        break;
    default:
        break;
    }
    return FALSE;
}
