// A file whose reads fail part-way (CTest mounts it on a FUSE file system and
// names it in PELORIN_FLAKY_FILE).
#include "checksum/checksum.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TEST(ReadError, InTheMiddleOfAFileShowsFailureNotAPartialDigest)
{
    const char* name = std::getenv("PELORIN_FLAKY_FILE");
    ASSERT_NE(name, nullptr) << "PELORIN_FLAKY_FILE names the file; CTest sets it";

    // The first 600 KiB read well, so the failure comes in the middle.
    std::FILE* file = std::fopen(name, "rb");
    ASSERT_NE(file, nullptr);
    static char start[600 * 1024];
    EXPECT_EQ(std::fread(start, 1, sizeof start, file), sizeof start);
    EXPECT_FALSE(std::ferror(file));
    std::fclose(file);

    char result[kDigestTextSize];
    ComputeFileDigestText(name, result);
    EXPECT_STREQ(result, PELORIN_TEXT_READ_FAILED);
}

} // namespace
