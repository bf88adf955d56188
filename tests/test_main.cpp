// The main of every test program: GoogleTest's, except that
// - a run of no test fails, and so does a program one of whose files holds no
//   case (the build chooses which files a program is made of, never #if);
// - a case that skips fails the run, but where the test preset allows skips
//   and says why (PELORIN_SKIPS_ALLOWED): where the test command gives every
//   fixture, a case that skips has lost one;
// - a program that exits before its run is whole (a case calling exit) fails;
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

// The names of the files this program is made of, ended by nullptr: the
// build writes the list (tests/CMakeLists.txt).
extern const char* const kTestSources[];

namespace {

const char kCodePageFlag[] = "--code-page=";
bool g_runWhole = false;

const char* FileName(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\')
            name = p + 1;
    }
    return name;
}

// 0 if each of the program's files holds a case, run or not.
int EmptyFileFault()
{
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    int fault = 0;
    for (const char* const* source = kTestSources; *source != nullptr; ++source) {
        bool held = false;
        for (int i = 0; i < unit.total_test_suite_count() && !held; ++i) {
            const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
            for (int j = 0; j < suite.total_test_count() && !held; ++j)
                held = std::strcmp(FileName(suite.GetTestInfo(j)->file()), *source) == 0;
        }
        if (!held) {
            (void)std::fprintf(stderr, "%s holds no test case in this build: leave it out in CMake, not by #if.\n",
                               *source);
            fault = 1;
        }
    }
    return fault;
}

// 0 if no case skipped, or skips are allowed here.
int SkipFault()
{
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (unit.skipped_test_count() == 0)
        return 0;
    const char* allowed = std::getenv("PELORIN_SKIPS_ALLOWED");
    if (allowed != nullptr && allowed[0] != '\0')
        return 0;
    (void)std::fprintf(stderr, "Cases skipped: %d, where the test command gives every fixture: each lost one.\n",
                       unit.skipped_test_count());
    return 1;
}

// A case that ends the program (exit, or a library calling it) never passes.
void FailUnlessWhole()
{
    if (g_runWhole)
        return;
    const ::testing::TestInfo* running = ::testing::UnitTest::GetInstance()->current_test_info();
    (void)std::fprintf(stderr, "This program exited before its run was whole, in %s.%s.\n",
                       running != nullptr ? running->test_suite_name() : "no case",
                       running != nullptr ? running->name() : "");
    (void)std::fflush(stderr);
    std::_Exit(1);
}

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
    if (CodePageFault(argc, argv) != 0 || EmptyFileFault() != 0)
        return 1;
    (void)std::atexit(FailUnlessWhole);
    int result = RUN_ALL_TESTS();
    g_runWhole = true;
    if (SkipFault() != 0)
        result = 1;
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
