// Times Pelorin.exe under Wine: from CreateProcess until its window shows a
// value (the digest is computed before the window first appears), then closes it.
// usage: program_timer.exe RUNS PELORIN-EXE [FILE]   (no FILE: start-up alone)
#include "pelorin_driver.h"
#include "resources/resource.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const int runs = std::atoi(argv[1]);
    const std::string exe = argv[2];
    const std::string tail = argc > 3 ? "\"" + std::string(argv[3]) + "\"" : "";
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> seconds;
    std::string value;
    for (int run = 0; run < runs; ++run) {
        LARGE_INTEGER start, shown;
        QueryPerformanceCounter(&start);
        driver::Pelorin pelorin;
        if (!pelorin.Start(tail, exe)) {
            std::fprintf(stderr, "no window\n");
            return 1;
        }
        value = pelorin.Text(IDC_MD5_VALUE);
        QueryPerformanceCounter(&shown);
        seconds.push_back(static_cast<double>(shown.QuadPart - start.QuadPart) /
                          static_cast<double>(frequency.QuadPart));
        PostMessageA(pelorin.Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
        if (pelorin.WaitForExit() != 1)
            return 1;
    }
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    std::printf("median %.3f min %.3f max %.3f runs %d value %s\n", sorted[sorted.size() / 2], sorted.front(),
                sorted.back(), runs, value.c_str());
    return 0;
}
