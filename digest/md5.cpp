#include "digest/md5.h"

#include <cstring>

namespace {

const std::uint8_t kPadBlock[64] = {0x80};

inline std::uint32_t RotateLeft(std::uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// Little-endian decoding byte by byte, so the words are the same on any host.
inline std::uint32_t DecodeWord(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// F and G are written in forms the compiler keeps short: F as a select,
// G as the sum of its two disjoint AND terms (the same value as the OR).
#define MD5_F(x, y, z) ((((y) ^ (z)) & (x)) ^ (z))
#define MD5_G(x, y, z) (((x) & (z)) + ((y) & ~(z)))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

// The message word and constant are added first, off the chain of steps that
// waits for b; the round function of b then joins with one addition.
#define MD5_STEP(f, a, b, c, d, x, s, t) \
    (a) += (x) + std::uint32_t(t);       \
    (a) += f((b), (c), (d));             \
    (a) = RotateLeft((a), (s)) + (b)

void Md5Transform(Md5Context* context, const std::uint8_t block[64])
{
    const std::uint32_t x0 = DecodeWord(block + 0);
    const std::uint32_t x1 = DecodeWord(block + 4);
    const std::uint32_t x2 = DecodeWord(block + 8);
    const std::uint32_t x3 = DecodeWord(block + 12);
    const std::uint32_t x4 = DecodeWord(block + 16);
    const std::uint32_t x5 = DecodeWord(block + 20);
    const std::uint32_t x6 = DecodeWord(block + 24);
    const std::uint32_t x7 = DecodeWord(block + 28);
    const std::uint32_t x8 = DecodeWord(block + 32);
    const std::uint32_t x9 = DecodeWord(block + 36);
    const std::uint32_t x10 = DecodeWord(block + 40);
    const std::uint32_t x11 = DecodeWord(block + 44);
    const std::uint32_t x12 = DecodeWord(block + 48);
    const std::uint32_t x13 = DecodeWord(block + 52);
    const std::uint32_t x14 = DecodeWord(block + 56);
    const std::uint32_t x15 = DecodeWord(block + 60);

    std::uint32_t a = context->state[0];
    std::uint32_t b = context->state[1];
    std::uint32_t c = context->state[2];
    std::uint32_t d = context->state[3];

    // Round 1
    MD5_STEP(MD5_F, a, b, c, d, x0, 7, 0xd76aa478);
    MD5_STEP(MD5_F, d, a, b, c, x1, 12, 0xe8c7b756);
    MD5_STEP(MD5_F, c, d, a, b, x2, 17, 0x242070db);
    MD5_STEP(MD5_F, b, c, d, a, x3, 22, 0xc1bdceee);
    MD5_STEP(MD5_F, a, b, c, d, x4, 7, 0xf57c0faf);
    MD5_STEP(MD5_F, d, a, b, c, x5, 12, 0x4787c62a);
    MD5_STEP(MD5_F, c, d, a, b, x6, 17, 0xa8304613);
    MD5_STEP(MD5_F, b, c, d, a, x7, 22, 0xfd469501);
    MD5_STEP(MD5_F, a, b, c, d, x8, 7, 0x698098d8);
    MD5_STEP(MD5_F, d, a, b, c, x9, 12, 0x8b44f7af);
    MD5_STEP(MD5_F, c, d, a, b, x10, 17, 0xffff5bb1);
    MD5_STEP(MD5_F, b, c, d, a, x11, 22, 0x895cd7be);
    MD5_STEP(MD5_F, a, b, c, d, x12, 7, 0x6b901122);
    MD5_STEP(MD5_F, d, a, b, c, x13, 12, 0xfd987193);
    MD5_STEP(MD5_F, c, d, a, b, x14, 17, 0xa679438e);
    MD5_STEP(MD5_F, b, c, d, a, x15, 22, 0x49b40821);

    // Round 2
    MD5_STEP(MD5_G, a, b, c, d, x1, 5, 0xf61e2562);
    MD5_STEP(MD5_G, d, a, b, c, x6, 9, 0xc040b340);
    MD5_STEP(MD5_G, c, d, a, b, x11, 14, 0x265e5a51);
    MD5_STEP(MD5_G, b, c, d, a, x0, 20, 0xe9b6c7aa);
    MD5_STEP(MD5_G, a, b, c, d, x5, 5, 0xd62f105d);
    MD5_STEP(MD5_G, d, a, b, c, x10, 9, 0x02441453);
    MD5_STEP(MD5_G, c, d, a, b, x15, 14, 0xd8a1e681);
    MD5_STEP(MD5_G, b, c, d, a, x4, 20, 0xe7d3fbc8);
    MD5_STEP(MD5_G, a, b, c, d, x9, 5, 0x21e1cde6);
    MD5_STEP(MD5_G, d, a, b, c, x14, 9, 0xc33707d6);
    MD5_STEP(MD5_G, c, d, a, b, x3, 14, 0xf4d50d87);
    MD5_STEP(MD5_G, b, c, d, a, x8, 20, 0x455a14ed);
    MD5_STEP(MD5_G, a, b, c, d, x13, 5, 0xa9e3e905);
    MD5_STEP(MD5_G, d, a, b, c, x2, 9, 0xfcefa3f8);
    MD5_STEP(MD5_G, c, d, a, b, x7, 14, 0x676f02d9);
    MD5_STEP(MD5_G, b, c, d, a, x12, 20, 0x8d2a4c8a);

    // Round 3
    MD5_STEP(MD5_H, a, b, c, d, x5, 4, 0xfffa3942);
    MD5_STEP(MD5_H, d, a, b, c, x8, 11, 0x8771f681);
    MD5_STEP(MD5_H, c, d, a, b, x11, 16, 0x6d9d6122);
    MD5_STEP(MD5_H, b, c, d, a, x14, 23, 0xfde5380c);
    MD5_STEP(MD5_H, a, b, c, d, x1, 4, 0xa4beea44);
    MD5_STEP(MD5_H, d, a, b, c, x4, 11, 0x4bdecfa9);
    MD5_STEP(MD5_H, c, d, a, b, x7, 16, 0xf6bb4b60);
    MD5_STEP(MD5_H, b, c, d, a, x10, 23, 0xbebfbc70);
    MD5_STEP(MD5_H, a, b, c, d, x13, 4, 0x289b7ec6);
    MD5_STEP(MD5_H, d, a, b, c, x0, 11, 0xeaa127fa);
    MD5_STEP(MD5_H, c, d, a, b, x3, 16, 0xd4ef3085);
    MD5_STEP(MD5_H, b, c, d, a, x6, 23, 0x04881d05);
    MD5_STEP(MD5_H, a, b, c, d, x9, 4, 0xd9d4d039);
    MD5_STEP(MD5_H, d, a, b, c, x12, 11, 0xe6db99e5);
    MD5_STEP(MD5_H, c, d, a, b, x15, 16, 0x1fa27cf8);
    MD5_STEP(MD5_H, b, c, d, a, x2, 23, 0xc4ac5665);

    // Round 4
    MD5_STEP(MD5_I, a, b, c, d, x0, 6, 0xf4292244);
    MD5_STEP(MD5_I, d, a, b, c, x7, 10, 0x432aff97);
    MD5_STEP(MD5_I, c, d, a, b, x14, 15, 0xab9423a7);
    MD5_STEP(MD5_I, b, c, d, a, x5, 21, 0xfc93a039);
    MD5_STEP(MD5_I, a, b, c, d, x12, 6, 0x655b59c3);
    MD5_STEP(MD5_I, d, a, b, c, x3, 10, 0x8f0ccc92);
    MD5_STEP(MD5_I, c, d, a, b, x10, 15, 0xffeff47d);
    MD5_STEP(MD5_I, b, c, d, a, x1, 21, 0x85845dd1);
    MD5_STEP(MD5_I, a, b, c, d, x8, 6, 0x6fa87e4f);
    MD5_STEP(MD5_I, d, a, b, c, x15, 10, 0xfe2ce6e0);
    MD5_STEP(MD5_I, c, d, a, b, x6, 15, 0xa3014314);
    MD5_STEP(MD5_I, b, c, d, a, x13, 21, 0x4e0811a1);
    MD5_STEP(MD5_I, a, b, c, d, x4, 6, 0xf7537e82);
    MD5_STEP(MD5_I, d, a, b, c, x11, 10, 0xbd3af235);
    MD5_STEP(MD5_I, c, d, a, b, x2, 15, 0x2ad7d2bb);
    MD5_STEP(MD5_I, b, c, d, a, x9, 21, 0xeb86d391);

    context->state[0] += a;
    context->state[1] += b;
    context->state[2] += c;
    context->state[3] += d;
}

#undef MD5_STEP
#undef MD5_F
#undef MD5_G
#undef MD5_H
#undef MD5_I

} // namespace

void Md5Init(Md5Context* context)
{
    context->count[0] = 0;
    context->count[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
}

void Md5Append(Md5Context* context, const std::uint8_t* data, std::int32_t nbytes)
{
    const std::uint32_t offset = (context->count[0] >> 3) & 63;
    if (nbytes <= 0)
        return;

    const std::uint32_t length = static_cast<std::uint32_t>(nbytes);
    const std::uint32_t addedBits = length << 3;
    context->count[1] += length >> 29;
    context->count[0] += addedBits;
    if (context->count[0] < addedBits)
        context->count[1] += 1;

    std::uint32_t left = length;
    if (offset != 0) {
        const std::uint32_t copy = offset + left > 64 ? 64 - offset : left;
        std::memcpy(context->buffer + offset, data, copy);
        if (offset + copy < 64)
            return;
        Md5Transform(context, context->buffer);
        data += copy;
        left -= copy;
    }
    for (; left >= 64; data += 64, left -= 64)
        Md5Transform(context, data);
    if (left != 0)
        std::memcpy(context->buffer, data, left);
}

void Md5Finish(Md5Context* context, std::uint8_t digest[16])
{
    std::uint8_t bitCount[8];
    for (int i = 0; i < 8; ++i)
        bitCount[i] = static_cast<std::uint8_t>(context->count[i >> 2] >> (8 * (i & 3)));

    const std::int32_t padLength = static_cast<std::int32_t>(((55 - (context->count[0] >> 3)) & 63) + 1);
    Md5Append(context, kPadBlock, padLength);
    Md5Append(context, bitCount, 8);

    for (int i = 0; i < 16; ++i)
        digest[i] = static_cast<std::uint8_t>(context->state[i >> 2] >> (8 * (i & 3)));
}
