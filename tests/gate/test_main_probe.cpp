// A test program of the project's main (tests/test_main.cpp) whose cases end
// each way a case can: the gate's own test runs it a case at a time.
#include <gtest/gtest.h>

#include <cstdlib>

// The build hands each test program the names of its files; this one is made
// of one, or, as the empty-file probe, also of one that holds no case.
extern const char* const kTestSources[] = {"test_main_probe.cpp",
#if defined(PELORIN_PROBE_EMPTY_FILE)
                                           "empty_test.cpp",
#endif
                                           nullptr};

namespace {

TEST(Probe, Passes) {}

TEST(Probe, Fails)
{
    ADD_FAILURE() << "planted";
}

TEST(Probe, Skips)
{
    GTEST_SKIP() << "planted";
}

TEST(Probe, Exits)
{
    std::exit(0);
}

} // namespace
