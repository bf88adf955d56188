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

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "hold") == 0) {
        (void)std::printf("[ RUN      ] Held.ForEver\n");
        (void)std::fflush(stdout);
        for (;;)
            Sleep(INFINITE);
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
