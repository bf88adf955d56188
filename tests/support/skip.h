// Skips the case, saying why, where what it needs is not there.
#ifndef PELORIN_TESTS_SUPPORT_SKIP_H
#define PELORIN_TESTS_SUPPORT_SKIP_H

#include <gtest/gtest.h>

#define SKIP_UNLESS(holds, why)    \
    do {                           \
        if (!(holds))              \
            GTEST_SKIP() << (why); \
    } while (false)

#endif
