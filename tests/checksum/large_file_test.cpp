// Slow: messages past 2^32 bytes and single appends past 2^29 bytes, where the
// high word of the bit count comes into play.
#include "checksum/checksum.h"
#include "digest/md5.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

TEST(SlowLargeFile, DigestOfAFileOver4GiB)
{
    // A sparse file: 4 GiB + 506 zero bytes, then "Pelorin".
    test_support::ScratchFolder folder("large");
    const std::string name = folder.Path("sparse.bin");
    const std::uintmax_t size = (std::uintmax_t(1) << 32) + 513;
    {
        std::FILE* file = std::fopen(name.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fclose(file), 0);
    }
    std::filesystem::resize_file(name, size - 7);
    {
        std::FILE* file = std::fopen(name.c_str(), "ab");
        ASSERT_NE(file, nullptr);
        const std::size_t written = std::fwrite("Pelorin", 1, 7, file);
        ASSERT_EQ(std::fclose(file), 0);
        ASSERT_EQ(written, 7u);
    }
    ASSERT_EQ(std::filesystem::file_size(name), size);

    char result[kDigestTextSize];
    ComputeFileDigestText(name.c_str(), result);
    EXPECT_STREQ(result, "f7d141bfea2eede34adb5c8be51faa40");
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
