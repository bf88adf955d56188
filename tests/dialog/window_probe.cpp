// Finds the running Pelorin window, prints its file name and MD5 value fields
// (code page 936, one per line) and, with --close, closes it as the close box does.
#include "resources/resource.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

const char kCaption[] = "Pelorin - Brennick Software Inc.";

HWND WaitForDialog(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    do {
        HWND dialog = FindWindowA("#32770", kCaption);
        if (dialog != nullptr && IsWindowVisible(dialog))
            return dialog;
        Sleep(50);
    } while (GetTickCount() - start < milliseconds);
    return nullptr;
}

void PrintField(HWND dialog, int id)
{
    char text[1024] = {};
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(GetDlgItem(dialog, id), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 5000, &ignored);
    std::printf("%s\n", text);
}

} // namespace

int main(int argc, char** argv)
{
    HWND dialog = WaitForDialog(60000);
    if (dialog == nullptr) {
        std::fprintf(stderr, "no Pelorin window\n");
        return 1;
    }
    PrintField(dialog, IDC_FILE_NAME);
    PrintField(dialog, IDC_MD5_VALUE);
    std::fflush(stdout);
    if (argc > 1 && std::strcmp(argv[1], "--close") == 0)
        PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
}
