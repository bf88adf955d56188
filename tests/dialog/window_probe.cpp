// Finds the running Pelorin window and acts on it from outside, for scripts:
//   (no action)      print the file-name and MD5 value fields, one per line (code page 936)
//   --type NAME      write NAME into the file-name field and press Calculate, then print
//   --calculate      press Calculate, then print
//   --browse NAME    choose NAME in the file-open dialog, then print
//   --compare REF    write REF into the reference field, press Compare, print the message and dismiss it
//   --close          close the window as its close box does
//   --hold NAME      open NAME shared with nobody, print "held", keep it open until standard input ends
#include "resources/resource.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

const char kCaption[] = "Pelorin - Brennick Software Inc.";
const DWORD kPatience = 60000;

HWND WaitForWindow(HWND owner)
{
    const DWORD start = GetTickCount();
    do {
        HWND window = nullptr;
        while ((window = FindWindowExA(nullptr, window, "#32770", nullptr)) != nullptr) {
            char caption[64] = {};
            GetWindowTextA(window, caption, sizeof caption);
            const bool wanted = owner ? GetWindow(window, GW_OWNER) == owner : std::strcmp(caption, kCaption) == 0;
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
    SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kPatience, &ignored);
}

void PrintText(HWND window)
{
    char text[1024] = {};
    Send(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    std::printf("%s\n", text);
}

} // namespace

int main(int argc, char** argv)
{
    HWND dialog = WaitForWindow(nullptr);
    if (dialog == nullptr) {
        std::fprintf(stderr, "no Pelorin window\n");
        return 1;
    }
    const char* action = argc > 1 ? argv[1] : "";
    const char* argument = argc > 2 ? argv[2] : "";
    if (std::strcmp(action, "--close") == 0) {
        PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    }
    if (std::strcmp(action, "--hold") == 0) {
        HANDLE file = CreateFileA(argument, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return 1;
        std::printf("held\n");
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        CloseHandle(file);
        return 0;
    }
    if (std::strcmp(action, "--type") == 0) {
        Send(GetDlgItem(dialog, IDC_FILE_NAME), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argument));
        Send(GetDlgItem(dialog, IDC_CALCULATE), BM_CLICK, 0, 0);
    } else if (std::strcmp(action, "--calculate") == 0) {
        Send(GetDlgItem(dialog, IDC_CALCULATE), BM_CLICK, 0, 0);
    } else if (std::strcmp(action, "--browse") == 0) {
        PostMessageA(GetDlgItem(dialog, IDC_BROWSE), BM_CLICK, 0, 0);
        HWND open = WaitForWindow(dialog);
        if (open == nullptr)
            return 1;
        Send(GetDlgItem(open, 0x47C), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argument));
        PostMessageA(open, WM_COMMAND, IDOK, 0);
        WaitUntilGone(open);
    } else if (std::strcmp(action, "--compare") == 0) {
        Send(GetDlgItem(dialog, IDC_REFERENCE), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argument));
        PostMessageA(GetDlgItem(dialog, IDC_COMPARE), BM_CLICK, 0, 0);
        HWND box = WaitForWindow(dialog);
        if (box == nullptr)
            return 1;
        PrintText(GetDlgItem(box, 0xFFFF));
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        WaitUntilGone(box);
        return 0;
    }
    PrintText(GetDlgItem(dialog, IDC_FILE_NAME));
    PrintText(GetDlgItem(dialog, IDC_MD5_VALUE));
    return 0;
}
