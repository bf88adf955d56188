// Digests as the tests reckon them: the engine's and the system's, as text, of
// fixed messages.
#ifndef PELORIN_TESTS_SUPPORT_DIGESTS_H
#define PELORIN_TESTS_SUPPORT_DIGESTS_H

#include "digest/md5.h"

#if defined(_WIN32)
#include <windows.h>

#include <wincrypt.h>
#endif

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

inline std::string HexText(const std::uint8_t* bytes, int count)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

inline std::string EngineDigest(const std::vector<std::uint8_t>& message)
{
    Md5Context context;
    Md5Init(&context);
    Md5Append(&context, message.data(), static_cast<std::int32_t>(message.size()));
    std::uint8_t digest[16];
    Md5Finish(&context, digest);
    return HexText(digest, 16);
}

// A fixed pseudo-random message (a linear congruential generator's high bytes),
// so that golden digests computed elsewhere can be kept in the tests.
inline std::vector<std::uint8_t> LcgMessage(std::size_t length)
{
    std::vector<std::uint8_t> message(length);
    std::uint32_t x = 1;
    for (auto& byte : message) {
        x = x * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(x >> 24);
    }
    return message;
}

inline std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

#if defined(_WIN32)
// MD5 of a file's bytes from the system's cryptographic provider: the oracle
// for the tests that name files as the window does.
inline std::wstring OracleFileDigest(const std::wstring& name)
{
    std::string result = "oracle failed";
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    if (file != INVALID_HANDLE_VALUE &&
        CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT) &&
        CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) {
        std::vector<BYTE> chunk(1 << 16);
        DWORD n = 0;
        bool read = true;
        for (;;) {
            read = ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &n, nullptr) != FALSE;
            if (!read || n == 0)
                break;
            CryptHashData(hash, chunk.data(), n, 0);
        }
        std::uint8_t digest[16];
        DWORD length = sizeof digest;
        if (read && CryptGetHashParam(hash, HP_HASHVAL, digest, &length, 0))
            result = HexText(digest, 16);
    }
    if (hash)
        CryptDestroyHash(hash);
    if (provider)
        CryptReleaseContext(provider, 0);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return std::wstring(result.begin(), result.end());
}
#endif

} // namespace test_support

#endif
