// Ends with the exit code its argument gives, having printed the mark of a
// whole run that its runner may hand it (PELORIN_COMPLETION_MARK), as every
// test program does; "cut CODE" ends without it, in a case, as a test program
// cut short does; "hold" waits in a case for ever, until something ends it.
// The gate sees a Windows program's status reach it unchanged, and a program
// cut short fail.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "hold") == 0) {
        (void)std::printf("[ RUN      ] Held.ForEver\n");
        (void)std::fflush(stdout);
        for (;;)
            Sleep(INFINITE);
    }
    if (argc == 2 && std::strcmp(argv[1], "start-held") == 0) {
        wchar_t self[MAX_PATH];
        wchar_t command[MAX_PATH + 16];
        const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
        if (length == 0 || length == MAX_PATH)
            return 4;
        (void)swprintf(command, sizeof command / sizeof command[0], L"\"%ls\" hold", self);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started = {};
        if (!CreateProcessW(self, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
            return 4;
        (void)WaitForSingleObject(started.hProcess, INFINITE);
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
        return 0;
    }
    const bool cut = argc == 3 && std::strcmp(argv[1], "cut") == 0;
    if (argc != 2 && !cut)
        return 2;
    const char* mark = std::getenv("PELORIN_COMPLETION_MARK");
    if (cut)
        (void)std::printf("[ RUN      ] Cut.Short\n");
    else if (mark != nullptr)
        (void)std::printf("%s\n", mark);
    return static_cast<int>(std::strtol(argv[argc - 1], nullptr, 10));
}
