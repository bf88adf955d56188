// Helpers shared by the tests: digests as text, messages and fixture files.
#ifndef PELORIN_TESTS_TEST_SUPPORT_H
#define PELORIN_TESTS_TEST_SUPPORT_H

#include "checksum/checksum.h"
#include "digest/md5.h"
#if defined(_WIN32)
#include "checksum/windows_function.h"
#endif

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <wincrypt.h>
#include <winioctl.h>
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

// Skips the case, saying why, where what it needs is not there.
#define SKIP_UNLESS(holds, why)    \
    do {                           \
        if (!(holds))              \
            GTEST_SKIP() << (why); \
    } while (false)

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

// The system's folders as a program names them, in the Windows folder the
// system names (not always C:\Windows): on 64-bit Windows a 32-bit program
// sees SysWOW64's files by System32's name (the file-system redirector) and
// System32 itself as Sysnative; the 64-bit one has neither.
inline std::wstring WindowsFolder()
{
    wchar_t folder[MAX_PATH] = {};
    GetSystemWindowsDirectoryW(folder, MAX_PATH);
    return std::wstring(folder) + L"\\";
}
const std::wstring kSystem32 = WindowsFolder() + L"System32\\";
const std::wstring kSysWow64 = WindowsFolder() + L"SysWOW64\\";
const std::wstring kSysnative = WindowsFolder() + L"Sysnative\\";

// Wine, rather than Windows itself: its ntdll has a function of its own.
WINDOWS_FUNCTION(const char*, wine_get_version, void);
inline bool UnderWine()
{
    return Findwine_get_version(GetModuleHandleW(L"ntdll.dll")) != nullptr;
}

// Why the system's file-open dialog goes down when OK is pressed on a typed
// name longer than its buffer, where it is known to; empty elsewhere, where it
// refuses the name (FNERR_BUFFERTOOSMALL) and the program goes on. Wine 10's
// 32-bit comdlg32 reads through a bad pointer there, in any program, whatever
// the size of the record it is given; Wine 8's refuses the name, and so does
// Wine 10's 64-bit one. As Wine's own tests mark a known failure with
// todo_wine, the cases that meet it expect it there and fail once a Wine of
// this mark no longer goes down.
inline std::string OpenDialogGoesDownOnALongName()
{
    const wine_get_versionFunction wineVersion = Findwine_get_version(GetModuleHandleW(L"ntdll.dll"));
    if (wineVersion == nullptr || sizeof(void*) != 4 || std::strtol(wineVersion(), nullptr, 10) < 10)
        return "";
    return std::string("the 32-bit file-open dialog of Wine ") + wineVersion() +
           " reads through a bad pointer on a typed name longer than its buffer";
}

inline bool UnderWow64()
{
    BOOL wow64 = FALSE; // a 64-bit process never runs under WoW64: the system says FALSE
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

// Whether a test may write its fixtures beside the system's files, in System32
// and SysWOW64: under Wine, whose prefix is the tests' own, always; on Windows
// itself only where asked, by PELORIN_TEST_SYSTEM32=1 (docs/development.md),
// and as an administrator. A fixture that may not be written skips its case.
inline bool MayWriteSystemFolders()
{
    const char* asked = std::getenv("PELORIN_TEST_SYSTEM32");
    return UnderWine() || (asked != nullptr && std::strcmp(asked, "1") == 0);
}
#define SKIP_UNLESS_SYSTEM_FOLDERS_WRITABLE()                                                                      \
    SKIP_UNLESS(test_support::MayWriteSystemFolders(), "writes its fixtures in System32, which on Windows itself " \
                                                       "it does only where PELORIN_TEST_SYSTEM32=1 asks")
// Writes a fixture file beside the system's files; where Windows denies the
// right (no administrator), the case skips.
inline void WriteSystemFixture(const std::wstring& name, const std::string& content)
{
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED && !UnderWine())
        GTEST_SKIP() << "no right to write in the system's folders: " << name;
    DWORD written = 0;
    const bool done = file != INVALID_HANDLE_VALUE &&
                      WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
                      written == content.size();
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    ASSERT_TRUE(done) << "could not write the fixture file " << name;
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

// A text of the window's (UTF-16) in UTF-8, as the cases compare and print it.
inline std::string Utf8(const std::u16string& text)
{
    std::string utf8;
    // The texts are the digest's digits and the program's own, all in the Basic
    // Multilingual Plane: one, two or three bytes a unit.
    for (const char16_t unit : text) {
        if (unit < 0x80) {
            utf8 += static_cast<char>(unit);
        } else if (unit < 0x800) {
            utf8 += static_cast<char>(0xC0 | (unit >> 6));
            utf8 += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            utf8 += static_cast<char>(0xE0 | (unit >> 12));
            utf8 += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return utf8;
}

// The MD5 value field's text for a named file, as the window shows it (in
// UTF-8 here), for a name in the ANSI code page (a name of bytes) or as the
// window hands it over (UTF-16). Every road lets go of what it opened, so
// each computation also checks that it left no stream open.
inline std::string ShownText(const FileDigest& digest)
{
    char16_t text[kDigestTextSize] = {};
    FileDigestText(digest, text);
    return Utf8(text);
}
inline std::string DigestText(const std::string& name)
{
    FileDigest digest;
    const int freeBefore = LowestFreeDescriptor();
    ComputeFileDigest(name.c_str(), &digest);
    EXPECT_EQ(LowestFreeDescriptor(), freeBefore) << "a stream left open for " << name;
    return ShownText(digest);
}
#if defined(_WIN32)
inline std::string DigestText(const std::wstring& name)
{
    FileDigest digest;
    const int freeBefore = LowestFreeDescriptor();
    ComputeFileDigestW(name.c_str(), &digest);
    EXPECT_EQ(LowestFreeDescriptor(), freeBefore) << "a stream left open";
    return ShownText(digest);
}
#endif
// The failure texts as DigestText gives them.
inline const std::string kInvalidNameText = Utf8(PELORIN_UTF16_INVALID_FILE_NAME);
inline const std::string kReadFailedText = Utf8(PELORIN_UTF16_READ_FAILED);

// Linux's own files (/proc, /dev, the flaky file system of tests/flaky_fs.py),
// which some cases need: under Wine, in the test command's prefixes, the Linux
// root is drive Z:. Windows itself, or a prefix without that drive, has none of
// them, and those cases skip (SKIP_WITHOUT_LINUX_FILES) where they would fail;
// where the drive is there, they run and need every fixture they name.
inline bool LinuxFilesReachable()
{
#if defined(_WIN32)
    return GetFileAttributesW(L"Z:\\proc\\self") != INVALID_FILE_ATTRIBUTES;
#else
    return true;
#endif
}
#define SKIP_WITHOUT_LINUX_FILES()                                                                       \
    SKIP_UNLESS(test_support::LinuxFilesReachable(), "needs Linux's files (/proc, /dev, the flaky file " \
                                                     "system) as drive Z:, which only Wine's prefixes give")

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

#if defined(_WIN32)
// What Windows hands an ANSI program for a name of up to a thousand
// characters, and its bytes: the ANSI code page's best fit, in which a
// character the code page lacks becomes a look-alike or "?".
inline std::wstring BestFit(const std::wstring& name, std::string* bytes = nullptr)
{
    char ansi[4096] = {};
    wchar_t back[1024] = {};
    if (name.size() < 1024 && WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, ansi, sizeof ansi, nullptr, nullptr) > 0)
        MultiByteToWideChar(CP_ACP, 0, ansi, -1, back, 1024);
    if (bytes != nullptr)
        *bytes = ansi;
    return back;
}

// A name's bytes in the ANSI code page, where they are that name again; empty
// where the code page lacks one of its characters.
inline std::string AnsiBytes(const std::wstring& name)
{
    std::string bytes;
    return BestFit(name, &bytes) == name ? bytes : std::string();
}

// How long the program holds a name to be (checksum.h): in bytes where the
// ANSI code page holds each of its characters, converted as the program
// converts it (without best fit), else in UTF-16 units.
inline std::size_t NameLength(const std::wstring& name)
{
    BOOL usedDefault = FALSE;
    const int bytes =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, nullptr, 0, nullptr, &usedDefault);
    return bytes > 0 && !usedDefault ? static_cast<std::size_t>(bytes - 1) : name.size();
}
#endif

#if defined(_WIN32)
// The system's folder for temporary files by its long name: TEMP may give its
// short (8.3) one, as on some Windows machines, where a dialog or a drop names
// files by their long names.
inline std::filesystem::path TemporaryFolder()
{
    wchar_t name[MAX_PATH] = {};
    const std::wstring temporary = std::filesystem::temp_directory_path().wstring();
    const DWORD length = GetLongPathNameW(temporary.c_str(), name, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::filesystem::path(name) : std::filesystem::path(temporary);
}
#else
inline std::filesystem::path TemporaryFolder()
{
    return std::filesystem::temp_directory_path();
}
#endif

#if defined(_WIN32)
// A character that no ANSI code page holds but UTF-8 (65001), where every name
// takes the UTF-16 road anyway: runic fehu. A name with it takes that road.
const wchar_t kOutsideEveryCodePage[] = L"\u16A0";

// Names that the ANSI code page lacks, each beside the look-alike the system's
// best fit makes of it: a program that took the look-alike would read the other
// file. Taken from characters that some code page lacks and best fits to an
// ASCII or Chinese one, kept where the system's code page lacks them; none
// where it holds them all (UTF-8, 65001).
struct LookAlike {
    std::wstring name;
    std::wstring bestFit;
};
inline std::vector<LookAlike> LookAlikes()
{
    const wchar_t* const candidates[] = {
        L"cr\u00E2ne.txt",       L"\u00A5.txt",  // yen sign
        L"soft\u00ADhyphen.txt", L"x\u00B2.txt", // superscript two
        L"\u3197.txt",                           // ideographic annotation middle mark
        L"\u0101bc.txt",                         // a with macron
        L"\u0142ad.txt",                         // l with stroke
        L"\uFF21-wide.txt",                      // full-width A
    };
    std::vector<LookAlike> found;
    for (const wchar_t* candidate : candidates) {
        const std::wstring bestFit = BestFit(candidate);
        if (AnsiBytes(candidate).empty() && bestFit != candidate && bestFit.find(L'?') == std::wstring::npos)
            found.push_back({candidate, bestFit});
    }
    return found;
}
#endif

// A fresh folder for one test's files, removed with everything in it at the end.
// Its name ends in a random number, so that test programs can run side by side.
// Names inside it stay the bytes they are given (the ANSI code page under Windows):
// they are joined as text, never converted by std::filesystem. Under Windows
// the folder's own name is taken in UTF-16, whatever the user folder holds,
// and the ANSI interface reaches it by its bytes in the code page, or, where
// the code page lacks one of its characters, by its short (8.3) name.
class ScratchFolder {
public:
    // A file of an ASCII name in it, for std::filesystem, which under Windows
    // would read a name of bytes in UTF-8, not in the ANSI code page.
    std::filesystem::path Under(const std::string& asciiName) const { return path_ / asciiName; }
    // Names in UTF-16, for the tests that hand names over as the system keeps them.
    std::wstring Path(const std::wstring& name) const { return (path_ / name).wstring(); }
    std::wstring WideFolder() const { return path_.wstring(); }

    explicit ScratchFolder(const std::string& name)
        : path_(TemporaryFolder() / ("pelorin-" + name + "-" + std::to_string(std::random_device()() % 1000000)))
    {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
#if defined(_WIN32)
        ansiFolder_ = AnsiBytes(path_.wstring());
        wchar_t shortName[MAX_PATH] = {};
        const DWORD length = GetShortPathNameW(path_.wstring().c_str(), shortName, MAX_PATH);
        if (ansiFolder_.empty() && length > 0 && length < MAX_PATH)
            ansiFolder_ = AnsiBytes(shortName);
#endif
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
#if defined(_WIN32)
        if (ansiFolder_.empty())
            ADD_FAILURE() << "the folder " << path_.wstring()
                          << " has no name in the ANSI code page, not even a short one";
        return ansiFolder_;
#else
        return path_.string();
#endif
    }
#if defined(_WIN32)
    // The same in UTF-16.
    std::wstring File(const std::wstring& name, const std::vector<std::uint8_t>& bytes) const
    {
        std::wstring fullName = Path(name);
        if (!Write(_wfopen(fullName.c_str(), L"wb"), bytes))
            ADD_FAILURE() << "could not write the fixture file " << fullName;
        return fullName;
    }
    // A file whose full name is `length` long as the program measures names (NameLength).
    std::wstring FileOfNameLength(std::size_t length, wchar_t fill, const std::vector<std::uint8_t>& bytes) const
    {
        const std::wstring stem = Path(L"");
        return File(std::wstring(length - NameLength(stem), fill), bytes);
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
#if defined(_WIN32)
    std::string ansiFolder_; // its name in the ANSI code page; empty where it has none
#endif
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

// A new file of that many zero bytes, made by setting its size: sparse, where
// no zero is written, on Linux's file systems and on NTFS, where the file is
// marked sparse first (else NTFS would write the zeros out before any later
// write past them); false if it could not be made.
inline bool WriteZeros(const std::filesystem::path& name, std::uintmax_t size)
{
    std::error_code error;
#if defined(_WIN32)
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD returned = 0;
    // A file system without sparse files refuses, and its zeros are written.
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    CloseHandle(file);
#else
    {
        std::ofstream create(name, std::ios::binary);
    }
#endif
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
