// Slow: messages past 2^32 bytes and single appends past 2^29 bytes, where the
// high word of the bit count comes into play.

#include "digest/md5.h"
#include "support/digests.h"
#include "support/files.h"
#include "support/shown_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SlowLargeFile, DigestOfAFileOver4GiB)
{
    test_support::ScratchFolder folder("large");
    const std::string name = folder.Path("sparse.bin");
    test_support::WriteFileOver4GiB(folder.Under("sparse.bin"));

    EXPECT_EQ(test_support::DigestText(name), test_support::kOver4GiBDigest);
}

TEST(SlowLargeFile, SingleAppendOverHalfAGibibyte)
{
    const std::int32_t length = (1 << 29) + 64;
    std::vector<std::uint8_t> zeros(length);
    Md5Context context;
    Md5Init(&context);
    Md5Append(&context, zeros.data(), length);
    EXPECT_EQ(context.count[1], 1u);
    EXPECT_EQ(context.count[0], 512u);
    std::uint8_t digest[16];
    Md5Finish(&context, digest);
    EXPECT_EQ(test_support::HexText(digest, 16), "86d6d3e2fba02caee5d80c9d0246acf5");
}

} // namespace
