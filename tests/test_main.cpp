// The main of every test program: GoogleTest's, except that
// - a run of no test fails;
// - a run told the ANSI code page it is for (--code-page=N, as the build tells
//   each run under Wine) fails in any other, so that a locale that never
//   reached it cannot pass as a run in the first;
// - a whole run ends with the mark its runner handed it
//   (PELORIN_COMPLETION_MARK, from scripts/lib/wine-test.sh), so that a
//   program cut short, which under Wine may end with status 0, never passes.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kCodePageFlag[] = "--code-page=";

// 0 if the run is in the code page it is for, or is told none.
int CodePageFault(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kCodePageFlag, sizeof kCodePageFlag - 1) != 0)
            continue;
        const char* named = argv[i] + sizeof kCodePageFlag - 1;
        char* end = nullptr;
        const unsigned long codePage = std::strtoul(named, &end, 10);
#ifdef _WIN32
        const unsigned long system = GetACP();
#else
        const unsigned long system = 0; // no ANSI code page to be in
#endif
        if (*named == '\0' || *end != '\0' || codePage != system) {
            (void)std::fprintf(stderr, "This run is for ANSI code page \"%s\", but the system's is %lu.\n", named,
                               system);
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (CodePageFault(argc, argv) != 0)
        return 1;
    int result = RUN_ALL_TESTS();
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        (void)std::fprintf(stderr, "This program ran no test: its filter selects none, or it holds none.\n");
        result = 1;
    }
    if (const char* mark = std::getenv("PELORIN_COMPLETION_MARK")) {
        (void)std::printf("%s\n", mark);
        (void)std::fflush(stdout);
    }
    return result;
}
