// Helpers shared by the tests: digests as text, messages and fixture files.
#ifndef PELORIN_TESTS_TEST_SUPPORT_H
#define PELORIN_TESTS_TEST_SUPPORT_H

#include "checksum/checksum.h"
#include "digest/md5.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <wincrypt.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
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

#if defined(_WIN32)
// One of the program's own texts (checksum.h), as the window shows it.
inline std::wstring Shown(const char16_t* text)
{
    return reinterpret_cast<const wchar_t*>(text);
}

inline std::wstring Quoted(const std::wstring& text)
{
    return L"\"" + text + L"\"";
}

// The system's folders as a program names them: on 64-bit Windows a 32-bit
// program sees SysWOW64's files by System32's name (the file-system
// redirector) and System32 itself as Sysnative; the 64-bit one has neither.
const std::wstring kSystem32 = L"C:\\Windows\\System32\\";
const std::wstring kSysWow64 = L"C:\\Windows\\SysWOW64\\";
const std::wstring kSysnative = L"C:\\Windows\\Sysnative\\";

inline bool UnderWow64()
{
    BOOL wow64 = FALSE;
    return sizeof(void*) == 4 && IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

// System32 itself, by a name this process sees it by.
inline std::wstring NativeSystem32()
{
    return UnderWow64() ? kSysnative : kSystem32;
}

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

// The lowest descriptor number that is free. A stream or descriptor left open
// takes it, so a call that leaves one open changes it. POSIX promises the
// lowest; Microsoft's C runtime documents no order and takes the first free
// entry of its table (Wine's too); were it ever to take another, the answer
// would change at every call and fail every check loudly, never pass a leak.
inline int LowestFreeDescriptor()
{
    int lowest = -1;
#if defined(_WIN32)
    const int descriptor = _open("NUL", _O_RDONLY);
    if (descriptor >= 0) {
        lowest = descriptor;
        _close(descriptor);
    }
#else
    const int descriptor = open("/dev/null", O_RDONLY);
    if (descriptor >= 0) {
        lowest = descriptor;
        close(descriptor);
    }
#endif
    return lowest;
}

// The MD5 value field's text for a named file, in code page 936, for a name in
// the ANSI code page (a name of bytes) or as the window hands it over (UTF-16). Every road lets go of
// what it opened, so each computation also checks that it left no stream open.
inline std::string DigestText(const std::string& name)
{
    char result[kDigestTextSize + 16];
    std::memset(result, '#', sizeof result);
    const int freeBefore = LowestFreeDescriptor();
    ComputeFileDigestText(name.c_str(), result);
    EXPECT_EQ(LowestFreeDescriptor(), freeBefore) << "a stream left open for " << name;
    return result;
}
#if defined(_WIN32)
inline std::string DigestText(const std::wstring& name)
{
    FileDigest digest;
    const int freeBefore = LowestFreeDescriptor();
    ComputeFileDigestW(name.c_str(), &digest);
    EXPECT_EQ(LowestFreeDescriptor(), freeBefore) << "a stream left open";
    char text[kDigestTextSize] = {};
    FileDigestText(digest, text);
    return text;
}
#endif

// The folder the test preset mounts the flaky file system on (tests/flaky_fs.py,
// PELORIN_FLAKY_FS), with a separator at its end, as this program names it:
// under Wine the Linux root is drive Z:. Empty when it is not set, so that
// every name in it leads nowhere.
inline std::string FlakyFolder()
{
    const char* folder = std::getenv("PELORIN_FLAKY_FS");
    if (folder == nullptr)
        return "";
#if defined(_WIN32)
    return "Z:" + std::string(folder) + "/";
#else
    return std::string(folder) + "/";
#endif
}

inline std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// A fresh folder for one test's files, removed with everything in it at the end.
// Its name ends in a random number, so that test programs can run side by side.
// Names inside it stay the bytes they are given (the ANSI code page under Windows):
// they are joined as text, never converted by std::filesystem.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name)
        : path_(std::filesystem::temp_directory_path() /
                ("pelorin-" + name + "-" + std::to_string(std::random_device()() % 1000000)))
    {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string File(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        std::string fullName = Path(name);
        if (!Write(std::fopen(fullName.c_str(), "wb"), bytes))
            ADD_FAILURE() << "could not write the fixture file " << fullName;
        return fullName;
    }
    std::string Path(const std::string& name) const
    {
#if defined(_WIN32)
        return Folder() + "\\" + name;
#else
        return Folder() + "/" + name;
#endif
    }
    std::string Folder() const
    {
        return path_.string();
    }
#if defined(_WIN32)
    // The same in UTF-16, for the tests that hand names over as the system keeps them.
    std::wstring File(const std::wstring& name, const std::vector<std::uint8_t>& bytes) const
    {
        std::wstring fullName = Path(name);
        if (!Write(_wfopen(fullName.c_str(), L"wb"), bytes))
            ADD_FAILURE() << "could not write the fixture file " << fullName;
        return fullName;
    }
    std::wstring Path(const std::wstring& name) const
    {
        return WideFolder() + L"\\" + name;
    }
    std::wstring WideFolder() const
    {
        return path_.wstring();
    }
#endif

private:
    // Writes the bytes and closes the file; false if any of it failed.
    static bool Write(std::FILE* file, const std::vector<std::uint8_t>& bytes)
    {
        bool written = file != nullptr;
        if (written && !bytes.empty())
            written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if (file != nullptr)
            written = std::fclose(file) == 0 && written;
        return written;
    }

    std::filesystem::path path_; // under the system's folder for temporary files, as it names it
};

#if defined(_WIN32)
// A test suite whose cases share one scratch folder (named kFolderName), made
// before its first case and removed after its last.
template <const char* kFolderName>
class ScratchSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { folder_ = new ScratchFolder(kFolderName); }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    static std::wstring File(const std::wstring& name, const std::string& content)
    {
        return folder_->File(name, Bytes(content));
    }
    static inline ScratchFolder* folder_ = nullptr;
};
#endif

// Names outside code page 936, each beside the look-alike that its best fit
// makes of it: a program that took the look-alike would read the other file.
struct LookAlike {
    const wchar_t* name;
    const wchar_t* bestFit;
};
const LookAlike kLookAlikes[] = {
    {L"cr\u00E2ne.txt", L"crane.txt"},
    {L"\u00A5.txt", L"\uFFE5.txt"}, // yen sign, full-width yen sign
    {L"soft\u00ADhyphen.txt", L"soft-hyphen.txt"},
    {L"x\u00B2.txt", L"x2.txt"},    // superscript two
    {L"\u3197.txt", L"\u4E2D.txt"}, // ideographic annotation middle mark, 中
};

// A new file of that many zero bytes, made by setting its size: sparse on
// Linux's file systems, where no zero is written (NTFS writes those before
// any later write past them); false if it could not be made.
inline bool WriteZeros(const std::filesystem::path& name, std::uintmax_t size)
{
    std::error_code error;
    {
        std::ofstream create(name, std::ios::binary);
    }
    std::filesystem::resize_file(name, size, error);
    return !error && std::filesystem::file_size(name, error) == size && !error;
}

// A file of 4 GiB and 506 zero bytes, then "Pelorin": a message past 2^32
// bytes, where the high word of the bit count comes into play; and its digest,
// as md5sum gives it.
const char kOver4GiBDigest[] = "f7d141bfea2eede34adb5c8be51faa40";
inline void WriteFileOver4GiB(const std::filesystem::path& name)
{
    const std::uintmax_t zeros = (std::uintmax_t(1) << 32) + 506;
    std::error_code error;
    const bool made = WriteZeros(name, zeros);
    std::ofstream tail(name, std::ios::binary | std::ios::app);
    tail.write("Pelorin", 7);
    tail.close();
    if (!made || !tail || std::filesystem::file_size(name, error) != zeros + 7)
        ADD_FAILURE() << "could not write the file over 4 GiB";
}

} // namespace test_support

#endif
