// The main of every test program: GoogleTest's, except that a run of no test
// fails. A filter that selects nothing, or a program with no test in it, would
// otherwise pass whatever the code does.
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        (void)std::fprintf(stderr, "This program ran no test: its filter selects none, or it holds none.\n");
        return 1;
    }
    return result;
}
