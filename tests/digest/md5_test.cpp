#include "digest/md5.h"
#include "support/digests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

using test_support::Bytes;
using test_support::EngineDigest;
using test_support::HexText;

namespace {

struct GoldenCase {
    const char* message;
    const char* digest;
};

// RFC 1321, appendix A.5.
const GoldenCase kRfcSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

std::string DigestInPieces(const std::vector<std::uint8_t>& message, std::size_t piece)
{
    Md5Context context;
    Md5Init(&context);
    for (std::size_t at = 0; at < message.size(); at += piece) {
        const std::size_t n = std::min(piece, message.size() - at);
        Md5Append(&context, message.data() + at, static_cast<std::int32_t>(n));
    }
    std::uint8_t digest[16];
    Md5Finish(&context, digest);
    return HexText(digest, 16);
}

TEST(Md5, ReproducesTheRfcSuite)
{
    for (const GoldenCase& golden : kRfcSuite)
        EXPECT_EQ(EngineDigest(Bytes(golden.message)), golden.digest) << '"' << golden.message << '"';
}

// Every way of cutting each suite message into three appends gives the same digest.
TEST(Md5, RfcSuiteSplitEveryWay)
{
    for (const GoldenCase& golden : kRfcSuite) {
        const std::vector<std::uint8_t> message = Bytes(golden.message);
        const std::size_t length = message.size();
        for (std::size_t i = 0; i <= length; ++i) {
            for (std::size_t j = i; j <= length; ++j) {
                Md5Context context;
                Md5Init(&context);
                Md5Append(&context, message.data(), static_cast<std::int32_t>(i));
                Md5Append(&context, message.data() + i, static_cast<std::int32_t>(j - i));
                Md5Append(&context, message.data() + j, static_cast<std::int32_t>(length - j));
                std::uint8_t digest[16];
                Md5Finish(&context, digest);
                ASSERT_EQ(HexText(digest, 16), golden.digest) << "cuts at " << i << " and " << j;
            }
        }
    }
}

TEST(Md5, DigestDoesNotDependOnPieceSize)
{
    // Golden digest of this message from an independent MD5 implementation.
    const std::vector<std::uint8_t> message = test_support::LcgMessage(3000);
    for (std::size_t piece : {std::size_t(1), std::size_t(7), std::size_t(63), std::size_t(64), std::size_t(65),
                              std::size_t(512), message.size()})
        EXPECT_EQ(DigestInPieces(message, piece), "6233d759fa012e4df80a769a25c623cd") << "pieces of " << piece;
}

TEST(Md5, ZeroAndNegativeAppendsChangeNothing)
{
    const std::vector<std::uint8_t> message = test_support::LcgMessage(100);
    Md5Context context;
    std::memset(&context, 0x5a, sizeof context);
    Md5Init(&context);
    Md5Append(&context, message.data(), 37);
    const Md5Context before = context;
    for (std::int32_t nbytes : {0, -1, -64, INT32_MIN}) {
        Md5Append(&context, message.data() + 37, nbytes);
        ASSERT_EQ(std::memcmp(&before, &context, sizeof context), 0) << "append of " << nbytes;
    }
}

TEST(Md5, InitSetsCountAndChainingValuesOnly)
{
    Md5Context context;
    std::memset(&context, 0xa5, sizeof context);
    Md5Init(&context);
    EXPECT_EQ(context.count[0], 0u);
    EXPECT_EQ(context.count[1], 0u);
    EXPECT_EQ(context.state[0], 0x67452301u);
    EXPECT_EQ(context.state[1], 0xefcdab89u);
    EXPECT_EQ(context.state[2], 0x98badcfeu);
    EXPECT_EQ(context.state[3], 0x10325476u);
    EXPECT_TRUE(std::all_of(std::begin(context.buffer), std::end(context.buffer),
                            [](std::uint8_t byte) { return byte == 0xa5; }));
}

// Between calls the buffer holds exactly the pending bytes of the message, at its start.
TEST(Md5, BufferHoldsThePendingBytes)
{
    const std::vector<std::uint8_t> message = test_support::LcgMessage(700);
    const std::size_t pieces[] = {1, 62, 1, 64, 3, 128, 60, 65, 200, 17, 99};
    Md5Context context;
    Md5Init(&context);
    std::size_t appended = 0;
    for (std::size_t piece : pieces) {
        Md5Append(&context, message.data() + appended, static_cast<std::int32_t>(piece));
        appended += piece;
        const std::size_t pending = appended % 64;
        ASSERT_EQ(context.count[0], appended * 8);
        ASSERT_EQ((context.count[0] >> 3) & 63, pending);
        ASSERT_EQ(std::memcmp(context.buffer, message.data() + appended - pending, pending), 0)
            << "after " << appended << " bytes";
    }
}

TEST(Md5, PadLengths)
{
    const struct {
        std::size_t messageLength;
        std::size_t padLength;
    } cases[] = {{0, 56}, {55, 1}, {56, 64}, {63, 57}, {64, 56}, {65, 55}, {119, 1}, {120, 64}};
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> message = test_support::LcgMessage(c.messageLength);
        Md5Context context;
        Md5Init(&context);
        Md5Append(&context, message.data(), static_cast<std::int32_t>(message.size()));
        std::uint8_t digest[16];
        Md5Finish(&context, digest);
        // Finish appends the pad and the 8 bytes of the length, completing the last block.
        const std::size_t finishedLength = context.count[0] / 8;
        EXPECT_EQ(finishedLength - c.messageLength - 8, c.padLength) << c.messageLength << " bytes";
        EXPECT_EQ(finishedLength % 64, 0u);
    }
}

TEST(Md5, BlockMultipleLeavesNothingPendingAndPadsOneWholeBlock)
{
    const std::vector<std::uint8_t> message = test_support::LcgMessage(192);
    Md5Context context;
    Md5Init(&context);
    Md5Append(&context, message.data(), 100);
    Md5Append(&context, message.data() + 100, 92);
    EXPECT_EQ((context.count[0] >> 3) & 63, 0u);
    std::uint8_t digest[16];
    Md5Finish(&context, digest);
    EXPECT_EQ(context.count[0] / 8, 192u + 64u);
    // The padded state is left as it is: the last bytes are the bit count.
    EXPECT_EQ(context.buffer[56], 0x00);
    EXPECT_EQ(context.buffer[57], 0x06); // 192 * 8 = 0x600
}

// The low word of the bit count wraps into the high word.
TEST(Md5, BitCountCarriesIntoHighWord)
{
    Md5Context context;
    Md5Init(&context);
    context.count[0] = 0xfffffe00u; // 2^32 bits less 64 bytes, on a block boundary
    const std::vector<std::uint8_t> message = test_support::LcgMessage(130);
    Md5Append(&context, message.data(), 130);
    EXPECT_EQ(context.count[1], 1u);
    EXPECT_EQ(context.count[0], 130u * 8 - 512);

    std::uint8_t digest[16];
    Md5Finish(&context, digest);
    // The saved length, little-endian, low word first, ends the final block.
    const std::uint8_t expectedLength[8] = {0x10, 0x02, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(context.buffer + 56, expectedLength, 8), 0);
}

} // namespace
