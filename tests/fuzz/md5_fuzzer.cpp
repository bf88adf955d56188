// The engine against OpenSSL's MD5, with the message split where the input says:
// a count of cuts, then two bytes a cut (the top bit also asks for a negative
// append there), then the message.
#include "digest/md5.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t cuts = data[0] % 16;
    if (size < 1 + 2 * cuts)
        return 0;
    const std::uint8_t* message = data + 1 + 2 * cuts;
    const std::size_t length = size - 1 - 2 * cuts;

    Md5Context context;
    Md5Init(&context);
    std::size_t at = 0;
    for (std::size_t i = 0; i < cuts; ++i) {
        const unsigned cut = static_cast<unsigned>(data[1 + 2 * i] | (data[2 + 2 * i] << 8));
        if (cut & 0x8000)
            Md5Append(&context, message + at, -static_cast<std::int32_t>(cut & 0x7fff) - 1);
        const std::size_t piece = std::min<std::size_t>(cut & 0x7fff, length - at);
        Md5Append(&context, message + at, static_cast<std::int32_t>(piece));
        at += piece;
    }
    Md5Append(&context, message + at, static_cast<std::int32_t>(length - at));
    std::uint8_t digest[16];
    Md5Finish(&context, digest);

    std::uint8_t expected[EVP_MAX_MD_SIZE];
    unsigned expectedLength = 0;
    if (EVP_Digest(message, length, expected, &expectedLength, EVP_md5(), nullptr) != 1 || expectedLength != 16 ||
        std::memcmp(digest, expected, 16) != 0)
        std::abort();
    return 0;
}
