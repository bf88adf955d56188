// Files whose reads fail part-way, or that change while they are read, on the
// FUSE file system that the test preset's run mounts (test_support::FlakyFolder).

#include "support/digests.h"
#include "support/files.h"
#include "support/shown_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// No failure leaves its stream open: a file held open stays locked against
// writers, renames and deletes (test_support::DigestText checks it).
using test_support::DigestText;

TEST(ReadError, InTheMiddleOfAFileShowsFailureNotAPartialDigest)
{
    SKIP_WITHOUT_LINUX_FILES();
    ASSERT_NE(test_support::FlakyFolder(), "") << "the test preset sets PELORIN_FLAKY_FS";
    const std::string name = test_support::FlakyFolder() + "flaky.bin";

    // The first 600 KiB read well, so the failure comes in the middle.
    std::FILE* file = std::fopen(name.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    static char start[600 * 1024];
    EXPECT_EQ(std::fread(start, 1, sizeof start, file), sizeof start);
    EXPECT_FALSE(std::ferror(file));
    EXPECT_EQ(std::fclose(file), 0);

    EXPECT_EQ(DigestText(name), test_support::kReadFailedText);
}

// The bytes of a changing file before it changes, as the file system's
// steady.bin holds them (tests/flaky_fs.py).
std::vector<std::uint8_t> FirstContent()
{
    std::vector<std::uint8_t> bytes;
    std::FILE* file = std::fopen((test_support::FlakyFolder() + "steady.bin").c_str(), "rb");
    if (file == nullptr)
        return bytes;
    std::uint8_t chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    (void)std::fclose(file);
    return bytes;
}

// A file changes once the read reaches the offset its name gives. What was
// read then is no state the file ever had, so no digest is shown.
TEST(FileChangedWhileRead, CutGrownOrRewrittenShowsFailure)
{
    SKIP_WITHOUT_LINUX_FILES();
    ASSERT_NE(test_support::FlakyFolder(), "") << "the test preset sets PELORIN_FLAKY_FS";
    const std::string tag = std::to_string(std::random_device()());
    const int size = static_cast<int>(FirstContent().size());
    ASSERT_GT(size, 2);
    const char* const changes[] = {"cut", "grow", "rewrite"};
    for (const char* change : changes) {
        for (int offset : {1, size / 2, size - 1}) {
            const std::string name =
                test_support::FlakyFolder() + change + "-" + std::to_string(offset) + "-" + tag + ".bin";
            EXPECT_EQ(DigestText(name), test_support::kReadFailedText) << change << " at " << offset;
        }
    }
}

TEST(FileChangedWhileRead, FileThatStaysTheSameGivesItsDigest)
{
    SKIP_WITHOUT_LINUX_FILES();
    ASSERT_NE(test_support::FlakyFolder(), "") << "the test preset sets PELORIN_FLAKY_FS";
    // The file would change only at an offset well past its end.
    const std::vector<std::uint8_t> first = FirstContent();
    ASSERT_FALSE(first.empty());
    const std::string name = test_support::FlakyFolder() + "rewrite-" + std::to_string(2 * first.size()) + "-" +
                             std::to_string(std::random_device()()) + ".bin";
    EXPECT_EQ(DigestText(name), test_support::EngineDigest(first));
}

} // namespace
