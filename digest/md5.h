// MD5 message digest (RFC 1321), computed incrementally.
#ifndef PELORIN_DIGEST_MD5_H
#define PELORIN_DIGEST_MD5_H

#include <cstdint>

struct Md5Context {
    std::uint32_t count[2];  // bits appended so far, modulo 2^64: low word, high word
    std::uint32_t state[4];  // chaining values A, B, C, D
    std::uint8_t buffer[64]; // pending bytes of the incomplete block
};

void Md5Init(Md5Context* context);
void Md5Append(Md5Context* context, const std::uint8_t* data, std::int32_t nbytes);
void Md5Finish(Md5Context* context, std::uint8_t digest[16]);

#endif
