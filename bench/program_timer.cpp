// Times Pelorin.exe under Wine: from CreateProcess until its window shows a
// value (the digest is computed before the window first appears), then closes it.
// usage: program_timer.exe RUNS PELORIN-EXE [FILE]   (no FILE: start-up alone)
#include "pelorin_driver.h"
#include "resources/resource.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc < 3)
        return 2;
    const int runs = static_cast<int>(std::wcstol(argv[1], nullptr, 10));
    const std::wstring exe = argv[2];
    const std::wstring tail = argc > 3 ? L"\"" + std::wstring(argv[3]) + L"\"" : L"";
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> seconds;
    std::wstring value;
    for (int run = 0; run < runs; ++run) {
        LARGE_INTEGER start, shown;
        QueryPerformanceCounter(&start);
        driver::Pelorin pelorin;
        if (!pelorin.Start(tail, exe)) {
            (void)std::fprintf(stderr, "no window\n");
            return 1;
        }
        value = pelorin.Text(IDC_MD5_VALUE);
        QueryPerformanceCounter(&shown);
        seconds.push_back(static_cast<double>(shown.QuadPart - start.QuadPart) /
                          static_cast<double>(frequency.QuadPart));
        if (pelorin.Close() != 1)
            return 1;
    }
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    std::printf("median %.3f min %.3f max %.3f runs %d value %s\n", sorted[sorted.size() / 2], sorted.front(),
                sorted.back(), runs, driver::Utf8(value).c_str());
    return 0;
}
