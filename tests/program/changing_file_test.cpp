// A file that changes while Pelorin reads it never shows a digest of bytes it
// never held as a whole. A Windows program cannot open it for writing
// meanwhile, and the file still gets its digest; a writer that share modes do
// not stop (the flaky file system here, a machine writing through an NFS
// mount on Windows) cuts it or makes it grow, and Pelorin shows "读取文件失败".
// Another program's writer keeps Pelorin out; another reader does not.
//
// The flaky file system (tests/flaky_fs.py) changes its files in the middle
// of the read itself, and holds a read still there until the test lets it go:
// each check comes mid-read, however busy the machine. Pelorin opens a name
// that the ANSI code page writes exactly by that form, and any other by its
// UTF-16 form: the share modes are checked on both roads.
#include "checksum/file_digest.h"
#include "checksum/texts.h"
#include "pelorin_driver.h"
#include "resources/resource.h"
#include "support/digests.h"
#include "support/files.h"
#include "support/names.h"
#include "support/shown_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using driver::Pelorin;
using test_support::Quoted;

namespace {

const std::wstring kReadFailed = test_support::Shown(PELORIN_TEXT_READ_FAILED);
const std::wstring kInvalid = test_support::Shown(PELORIN_TEXT_INVALID_FILE_NAME);

// The Windows name of a file of the flaky file system, or of its release folder.
std::wstring Flaky(const std::wstring& name, const wchar_t* folder = L"")
{
    std::string root = test_support::FlakyFolder();
    root.pop_back(); // its last slash
    std::wstring wide(root.begin(), root.end());
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return wide + folder + L"\\" + name;
}

// Half-way through the flaky file system's files, which are as long as its steady.bin.
std::wstring HalfWay()
{
    WIN32_FILE_ATTRIBUTE_DATA steady = {};
    if (!GetFileAttributesExW(Flaky(L"steady.bin").c_str(), GetFileExInfoStandard, &steady))
        return L"0";
    return std::to_wstring(steady.nFileSizeLow / 2);
}

// A tag of this run's own, so that the file system's files of another run,
// changed already, are not this one's.
std::wstring Tag(const wchar_t* what)
{
    return std::wstring(what) + L"-" + std::to_wstring(GetCurrentProcessId());
}

// The mark of a read of this run's held under another name than `tag`'s, or
// empty: Pelorin reads a file other than the one it was given, and the mark of
// the one it was given can no longer come.
std::wstring HeldUnderAnotherName(const std::wstring& tag)
{
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW(Flaky(L"*" + Tag(L"") + L".held", L"-release").c_str(), &found);
    std::wstring other;
    if (search == INVALID_HANDLE_VALUE)
        return other;
    do {
        if (tag + L".held" != found.cFileName)
            other = found.cFileName;
    } while (other.empty() && FindNextFileW(search, &found));
    FindClose(search);
    return other;
}

// What a Windows program that opens the file for writing, sharing all, is answered.
DWORD TryWriting(const std::wstring& name)
{
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    const DWORD error = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return error;
}

// Whether the file can be opened by one program alone: no other has it open.
bool OpensAlone(const std::wstring& name)
{
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

bool Exists(const std::wstring& name)
{
    return GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Cut or grown once the read is half-way: the read fails, and Pelorin let go of the file.
TEST(ChangingFile, CutOrGrownWhileReadFails)
{
    SKIP_WITHOUT_LINUX_FILES();
    ASSERT_NE(test_support::FlakyFolder(), "") << "the test preset sets PELORIN_FLAKY_FS";
    for (const wchar_t* change : {L"cut", L"grow"}) {
        const std::wstring name = Flaky(std::wstring(change) + L"-" + HalfWay() + L"-" + Tag(L"program") + L".bin");
        Pelorin pelorin;
        ASSERT_TRUE(pelorin.Start(Quoted(name))) << driver::Utf8(change);
        EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), kReadFailed);
        EXPECT_TRUE(OpensAlone(name)) << "Pelorin still holds the file";
        EXPECT_EQ(pelorin.Close(), 1u);
    }
}

// Held half-way through its read, Pelorin keeps every Windows writer out, and
// shows the digest once the read goes on.
TEST(ChangingFile, NoWindowsProgramCanWriteItWhileItIsRead)
{
    SKIP_WITHOUT_LINUX_FILES();
    ASSERT_NE(test_support::FlakyFolder(), "") << "the test preset sets PELORIN_FLAKY_FS";
    for (const std::wstring& tag : {Tag(L"ascii"), Tag(test_support::kOutsideEveryCodePage)}) {
        const std::wstring name = Flaky(L"hold-" + HalfWay() + L"-" + tag + L".bin");
        ASSERT_EQ(TryWriting(name), static_cast<DWORD>(ERROR_SUCCESS)) << "the file system lets writers in";
        Pelorin pelorin;
        ASSERT_TRUE(pelorin.Launch(Quoted(name)));
        // Held, or never: Pelorin ended, or showed its window, with no read to
        // hold, or its read is held on a file of another name.
        while (!Exists(Flaky(tag + L".held", L"-release"))) {
            ASSERT_FALSE(pelorin.Ended()) << "Pelorin ended before its read was held";
            ASSERT_FALSE(pelorin.Shows()) << "Pelorin showed its window with no read held";
            ASSERT_EQ(HeldUnderAnotherName(tag), L"") << "Pelorin reads a file of another name than it was given";
            Sleep(20);
        }
        EXPECT_EQ(TryWriting(name), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_FALSE(pelorin.Shows()) << "the window shows before the read is done";
        HANDLE release =
            CreateFileW(Flaky(tag, L"-release").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(release, INVALID_HANDLE_VALUE);
        CloseHandle(release);
        ASSERT_TRUE(pelorin.AwaitWindow());
        EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), test_support::OracleFileDigest(name));
        EXPECT_EQ(pelorin.Close(), 1u);
        // The next read's wait sees no mark but its own.
        DeleteFileW(Flaky(tag + L".held", L"-release").c_str());
    }
}

// A writer that shares the file with all, as a download manager keeps its
// file, keeps Pelorin out; a reader that shares reading only does not, and
// keeps writers out as Pelorin does.
TEST(ChangingFile, AnotherProgramsWriterKeepsItOutAndAReaderDoesNot)
{
    test_support::ScratchFolder folder("held");
    Pelorin pelorin;
    ASSERT_TRUE(pelorin.Start(L""));
    for (const wchar_t* file : {L"download.iso", L"cr\u00E2ne \uD55C\uAD6D.iso"}) {
        const std::wstring name = folder.File(file, test_support::Bytes(std::string(4096, '\0')));
        const struct {
            DWORD access;
            DWORD sharing;
            std::wstring value;
        } holders[] = {
            {GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, kInvalid},
            {GENERIC_READ, FILE_SHARE_READ, test_support::OracleFileDigest(name)},
        };
        for (const auto& holder : holders) {
            HANDLE held = CreateFileW(name.c_str(), holder.access, holder.sharing, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
            pelorin.SetText(IDC_FILE_NAME, name);
            pelorin.Click(IDC_CALCULATE);
            EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), holder.value);
            if (holder.access == GENERIC_READ) {
                EXPECT_EQ(TryWriting(name), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
            }
            CloseHandle(held);
        }
    }
    EXPECT_EQ(pelorin.Close(), 1u);
}

} // namespace
