// The engine against OpenSSL's MD5 on random messages split in random ways,
// in the builds that have OpenSSL (tests/digest/CMakeLists.txt chooses it).
#include "digest/md5.h"
#include "support/digests.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <random>
#include <vector>

using test_support::HexText;

namespace {

std::string OracleDigest(const std::vector<std::uint8_t>& message)
{
    std::uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (EVP_Digest(message.data(), message.size(), digest, &length, EVP_md5(), nullptr) != 1)
        return "OpenSSL's EVP_Digest failed";
    return HexText(digest, static_cast<int>(length));
}

// Appends the message in random pieces, with empty and negative appends between them.
std::string DigestInRandomPieces(const std::vector<std::uint8_t>& message, std::mt19937& random,
                                 std::size_t largestPiece)
{
    std::uniform_int_distribution<std::size_t> pieceSize(0, largestPiece);
    std::uniform_int_distribution<int> oddAppend(0, 7);
    Md5Context context;
    Md5Init(&context);
    std::size_t at = 0;
    while (at < message.size()) {
        const int odd = oddAppend(random);
        if (odd == 0)
            Md5Append(&context, message.data() + at, 0);
        else if (odd == 1)
            Md5Append(&context, message.data() + at, -static_cast<std::int32_t>(pieceSize(random)) - 1);
        const std::size_t n = std::min(pieceSize(random), message.size() - at);
        Md5Append(&context, message.data() + at, static_cast<std::int32_t>(n));
        at += n;
    }
    std::uint8_t digest[16];
    Md5Finish(&context, digest);
    return HexText(digest, 16);
}

std::vector<std::uint8_t> RandomMessage(std::size_t length, std::mt19937& random)
{
    std::vector<std::uint8_t> message(length);
    std::generate(message.begin(), message.end(), [&random] { return static_cast<std::uint8_t>(random()); });
    return message;
}

const unsigned kSeed = 20261218;

TEST(Md5Oracle, EveryLengthUpTo4100InRandomPieces)
{
    std::mt19937 random(kSeed);
    for (std::size_t length = 0; length <= 4100; ++length) {
        const std::vector<std::uint8_t> message = RandomMessage(length, random);
        const std::string expected = OracleDigest(message);
        ASSERT_EQ(test_support::EngineDigest(message), expected) << length << " bytes in one piece";
        ASSERT_EQ(DigestInRandomPieces(message, random, 150), expected) << length << " bytes, seed " << kSeed;
    }
}

TEST(Md5Oracle, MebibyteMessagesInRandomPieces)
{
    std::mt19937 random(kSeed + 1);
    for (std::size_t length : {std::size_t(1) << 20, (std::size_t(3) << 20) + 17, (std::size_t(4) << 20) - 1}) {
        const std::vector<std::uint8_t> message = RandomMessage(length, random);
        const std::string expected = OracleDigest(message);
        EXPECT_EQ(test_support::EngineDigest(message), expected) << length << " bytes in one piece";
        EXPECT_EQ(DigestInRandomPieces(message, random, 70000), expected) << length << " bytes, seed " << kSeed + 1;
    }
}

} // namespace
