// Finds the running Pelorin window and acts on it from outside, for scripts.
// Names go in and out in UTF-16, as the system keeps them; fields print as UTF-8.
//   (no action)        print the file-name, MD5 value and reference fields, one per line
//   --type NAME        write NAME into the file-name field and press Calculate, then print
//   --paste NAME       paste NAME through the clipboard (CF_UNICODETEXT) over the
//                      file-name field's text and press Calculate, then print
//   --calculate        press Calculate, then print
//   --browse NAME      choose NAME in the file-open dialog, then print
//   --compare REF      write REF into the reference field, press Compare, print the message and dismiss it
//   --compare-held REF the same, but the message stays up until standard input ends
//   --browse-held      open the file-open dialog, print "open", cancel it when standard input ends
//   --labels           print the window's caption and the Calculate button's text
//   --close            close the window as its close box does
//   --hold NAME        open NAME shared with nobody, print "held", keep it open until standard input ends
//   --hold-writing NAME the same, but open for writing and shared with all, as a download runs
//   --hold-reading NAME the same, but open for reading and shared for reading only
//   --try-writing NAME print "ready", and once a line comes on standard input, try to open NAME
//                      for writing (sharing all) and print "opened", "sharing violation" or the
//                      error's number, then whether the window shows, as --visible does
//   --code-page        print the ANSI code page this program was given
//   --visible          print "yes" if the window shows now, "no" if not (it shows once the first digest is done)
#include "resources/resource.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {

const wchar_t kCaption[] = L"Pelorin - Brennick Software Inc.";
const DWORD kPatience = 60000;
const int kFileNameCombo = 0x47C; // the file-open dialog's file-name box

HWND WaitForWindow(HWND owner)
{
    const DWORD start = GetTickCount();
    do {
        HWND window = nullptr;
        while ((window = FindWindowExW(nullptr, window, L"#32770", nullptr)) != nullptr) {
            wchar_t caption[64] = {};
            GetWindowTextW(window, caption, 64);
            const bool wanted = owner ? GetWindow(window, GW_OWNER) == owner : std::wcscmp(caption, kCaption) == 0;
            if (wanted && IsWindowVisible(window))
                return window;
        }
        Sleep(50);
    } while (GetTickCount() - start < kPatience);
    return nullptr;
}

void WaitUntilGone(HWND window)
{
    const DWORD start = GetTickCount();
    while (IsWindow(window) && IsWindowVisible(window) && GetTickCount() - start < kPatience)
        Sleep(20);
}

void Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kPatience, &ignored);
}

void SetText(HWND window, const wchar_t* text)
{
    Send(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

void PrintText(HWND window)
{
    static wchar_t text[32768];
    static char utf8[4 * 32768];
    text[0] = L'\0';
    Send(window, WM_GETTEXT, 32768, reinterpret_cast<LPARAM>(text));
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    std::printf("%s\n", utf8);
    std::fflush(stdout);
}

void WaitForEndOfInput()
{
    while (std::getchar() != EOF) {}
}

void PrintLine(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

const char* WindowShows()
{
    HWND window = FindWindowW(L"#32770", kCaption);
    return window != nullptr && IsWindowVisible(window) ? "yes" : "no";
}

// Opens a file as another program would, and keeps it open until standard input ends.
int Hold(const wchar_t* name, DWORD access, DWORD sharing)
{
    HANDLE file = CreateFileW(name, access, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    PrintLine("held");
    WaitForEndOfInput();
    CloseHandle(file);
    return 0;
}

int TryWriting(const wchar_t* name)
{
    PrintLine("ready");
    if (std::getchar() == EOF)
        return 1;
    HANDLE file = CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    const DWORD error = GetLastError();
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        PrintLine("opened");
    } else if (error == ERROR_SHARING_VIOLATION) {
        PrintLine("sharing violation");
    } else {
        std::printf("error %lu\n", error);
    }
    PrintLine(WindowShows());
    return 0;
}

bool PutOnClipboard(const wchar_t* text)
{
    const size_t size = (std::wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(memory), text, size);
    GlobalUnlock(memory);
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
    return true;
}

} // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const wchar_t* action = argc > 1 ? argv[1] : L"";
    const wchar_t* argument = argc > 2 ? argv[2] : L"";
    if (std::wcscmp(action, L"--hold") == 0)
        return Hold(argument, GENERIC_READ, 0);
    if (std::wcscmp(action, L"--hold-writing") == 0)
        return Hold(argument, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (std::wcscmp(action, L"--hold-reading") == 0)
        return Hold(argument, GENERIC_READ, FILE_SHARE_READ);
    if (std::wcscmp(action, L"--try-writing") == 0)
        return TryWriting(argument);
    if (std::wcscmp(action, L"--code-page") == 0) {
        std::printf("%u\n", GetACP());
        return 0;
    }
    if (std::wcscmp(action, L"--visible") == 0) {
        PrintLine(WindowShows());
        return 0;
    }
    HWND dialog = WaitForWindow(nullptr);
    if (dialog == nullptr) {
        std::fprintf(stderr, "no Pelorin window\n");
        return 1;
    }
    HWND fileName = GetDlgItem(dialog, IDC_FILE_NAME);
    HWND calculate = GetDlgItem(dialog, IDC_CALCULATE);
    if (std::wcscmp(action, L"--close") == 0) {
        PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    }
    if (std::wcscmp(action, L"--labels") == 0) {
        PrintText(dialog);
        PrintText(calculate);
        return 0;
    }
    if (std::wcscmp(action, L"--type") == 0) {
        SetText(fileName, argument);
        Send(calculate, BM_CLICK, 0, 0);
    } else if (std::wcscmp(action, L"--paste") == 0) {
        if (!PutOnClipboard(argument))
            return 1;
        Send(fileName, EM_SETSEL, 0, -1);
        Send(fileName, WM_PASTE, 0, 0);
        Send(calculate, BM_CLICK, 0, 0);
    } else if (std::wcscmp(action, L"--calculate") == 0) {
        Send(calculate, BM_CLICK, 0, 0);
    } else if (std::wcscmp(action, L"--browse") == 0 || std::wcscmp(action, L"--browse-held") == 0) {
        PostMessageW(GetDlgItem(dialog, IDC_BROWSE), BM_CLICK, 0, 0);
        HWND open = WaitForWindow(dialog);
        if (open == nullptr)
            return 1;
        if (std::wcscmp(action, L"--browse-held") == 0) {
            PrintLine("open");
            WaitForEndOfInput();
            PostMessageW(open, WM_COMMAND, IDCANCEL, 0);
        } else {
            SetText(GetDlgItem(open, kFileNameCombo), argument);
            PostMessageW(open, WM_COMMAND, IDOK, 0);
        }
        WaitUntilGone(open);
    } else if (std::wcscmp(action, L"--compare") == 0 || std::wcscmp(action, L"--compare-held") == 0) {
        SetText(GetDlgItem(dialog, IDC_REFERENCE), argument);
        PostMessageW(GetDlgItem(dialog, IDC_COMPARE), BM_CLICK, 0, 0);
        HWND box = WaitForWindow(dialog);
        if (box == nullptr)
            return 1;
        PrintText(GetDlgItem(box, 0xFFFF));
        if (std::wcscmp(action, L"--compare-held") == 0)
            WaitForEndOfInput();
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        WaitUntilGone(box);
        return 0;
    }
    PrintText(fileName);
    PrintText(GetDlgItem(dialog, IDC_MD5_VALUE));
    PrintText(GetDlgItem(dialog, IDC_REFERENCE));
    return 0;
}
