// The main of every test program: GoogleTest's, except that a run of no test
// fails, and that a whole run ends with the mark its runner handed it
// (PELORIN_COMPLETION_MARK, from scripts/lib/wine-test.sh), so that a program
// cut short, which under Wine may end with status 0, never passes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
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
