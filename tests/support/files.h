// Fixture files: scratch folders, Linux's own files under Wine, the flaky file
// system, large sparse files.
#ifndef PELORIN_TESTS_SUPPORT_FILES_H
#define PELORIN_TESTS_SUPPORT_FILES_H

#include "support/digests.h"
#include "support/skip.h"
#if defined(_WIN32)
#include "support/names.h"
#endif

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>

#include <winioctl.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace test_support {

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
