// The file a name typed or chosen denotes, for a 32-bit Pelorin on 32-bit and
// on 64-bit Windows (WoW64), and for the 64-bit one.
//
// On 64-bit Windows a 32-bit program sees System32 through the file-system
// redirector, which swaps System32's files for SysWOW64's. Pelorin digests the
// file a name denotes for the system's own programs. The 64-bit Pelorin has
// no redirector to turn off and no Sysnative alias: each name means its own
// folder. The fixtures are written by their real names, beside the system's
// files (test_support::MayWriteSystemFolders).
#include "dialog_harness.h"
#include "support/digests.h"
#include "support/names.h"
#include "support/windows_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using harness::Dialog;
using harness::kInvalidName;
using test_support::kSysnative;
using test_support::kSystem32;
using test_support::kSysWow64;
using test_support::OracleFileDigest;
using test_support::UnderWow64;

namespace {

// Names of this test's own, apart from those of the tests of the real program in the same prefix.
const std::wstring kDiffers = L"pelorin-dialog-differs.txt";
const std::wstring kNativeOnly = L"pelorin-dialog-native-only.txt";
const std::wstring kWowOnly = L"pelorin-dialog-wow-only.txt";
const std::wstring kWowFolder = L"pelorin-dialog-wow-folder"; // a folder that only SysWOW64 has
const std::wstring kMissing = L"pelorin-dialog-missing.txt";
// A name outside code page 936, beside the look-alike its best fit makes of it.
const std::wstring kOutsideCodePage = L"pelorin-dialog-cr\u00E2ne.txt";
const std::wstring kBestFit = L"pelorin-dialog-crane.txt";

const bool kProgram64 = sizeof(void*) == 8;

class Wow64 : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_UNLESS_SYSTEM_FOLDERS_WRITABLE();
        // The native System32 by a name that this process sees it by; SysWOW64 on a 64-bit Windows.
        native_ = test_support::NativeSystem32();
        wchar_t wow[MAX_PATH] = {};
        const bool os64 = GetSystemWow64DirectoryW(wow, MAX_PATH) != 0;
        wow_ = os64 ? kSysWow64 : L"";
        Write(native_ + kDiffers, "System32, native");
        Write(native_ + kNativeOnly, "only native");
        Write(native_ + kOutsideCodePage, "System32, cr\xC3\xA2ne");
        Write(native_ + kBestFit, "System32, crane");
        if (IsSkipped() || HasFatalFailure())
            return; // no right to write there, or a fixture not written
        if (os64) {
            Write(wow_ + kDiffers, "SysWOW64, 32-bit");
            Write(wow_ + kWowOnly, "only 32-bit");
            Write(wow_ + kOutsideCodePage, "SysWOW64, cr\xC3\xA2ne");
            Write(wow_ + kBestFit, "SysWOW64, crane");
            ASSERT_TRUE(CreateDirectoryW((wow_ + kWowFolder).c_str(), nullptr) ||
                        GetLastError() == ERROR_ALREADY_EXISTS);
            made_folder_ = true;
            Write(wow_ + kWowFolder + L"\\in-folder.txt", "in SysWOW64's own folder");
        }
    }
    void TearDown() override
    {
        for (const std::wstring& name : written_)
            DeleteFileW(name.c_str());
        if (made_folder_)
            RemoveDirectoryW((wow_ + kWowFolder).c_str());
    }
    void Write(const std::wstring& name, const std::string& content)
    {
        written_.push_back(name); // removed even if written in part
        test_support::WriteSystemFixture(name, content);
    }
    // What the value field shows for the file the name denotes: in System32
    // as this process sees it, in SysWOW64, or none.
    std::wstring Native(const std::wstring& name) const { return OracleFileDigest(native_ + name); }
    std::wstring Wow(const std::wstring& name) const
    {
        return wow_.empty() ? kInvalidName : OracleFileDigest(wow_ + name);
    }
    // By the program and the system: a 32-bit program on 32-bit Windows, under WoW64, and a 64-bit one.
    std::wstring ByCase(const std::wstring& on32, const std::wstring& underWow64, const std::wstring& program64) const
    {
        return kProgram64 ? program64 : UnderWow64() ? underWow64 : on32;
    }

    struct Case {
        std::wstring name;
        std::wstring value;
    };
    void Check(const char* way, const std::vector<Case>& cases, bool chosen)
    {
        Dialog dialog;
        ASSERT_TRUE(dialog.Made());
        for (const Case& c : cases) {
            if (chosen) {
                dialog.Browse(c.name);
            } else {
                dialog.SetText(IDC_FILE_NAME, c.name);
                dialog.Press(IDC_CALCULATE);
            }
            EXPECT_EQ(lstrcmpiW(dialog.Text(IDC_FILE_NAME).c_str(), c.name.c_str()), 0) << way << ": " << c.name;
            EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), c.value) << way << ": " << c.name;
        }
    }

    std::wstring native_;
    std::wstring wow_;
    bool made_folder_ = false;
    std::vector<std::wstring> written_;
};

TEST_F(Wow64, TypedNames)
{
    const std::wstring none = kInvalidName;
    const std::vector<Case> cases = {
        {kSystem32 + kDiffers, Native(kDiffers)},
        {kSysWow64 + kDiffers, Wow(kDiffers)},
        {kSysnative + kDiffers, ByCase(none, Native(kDiffers), none)},
        {kSystem32 + kNativeOnly, Native(kNativeOnly)},
        // Found nowhere natively, a name is opened as the 32-bit program sees it: SysWOW64's.
        {kSystem32 + kWowOnly, ByCase(none, Wow(kWowOnly), none)},
        {kSystem32 + kWowFolder + L"\\in-folder.txt", ByCase(none, Wow(kWowFolder + L"\\in-folder.txt"), none)},
        {kSysWow64 + kNativeOnly, none},
        {kSystem32 + kMissing, none},
        {kSystem32 + kOutsideCodePage, Native(kOutsideCodePage)},
        {kSysWow64 + kOutsideCodePage, Wow(kOutsideCodePage)},
        {kSystem32 + L"kernel32.dll", Native(L"kernel32.dll")},
    };
    if (UnderWow64()) {
        EXPECT_NE(Native(L"kernel32.dll"), Wow(L"kernel32.dll")) << "the two views differ";
    }
    Check("typed", cases, false);
}

TEST_F(Wow64, ChosenInTheOpenDialog)
{
    // The 32-bit dialog lists SysWOW64's files under System32's name.
    std::vector<Case> cases = {
        {kSystem32 + kDiffers, Native(kDiffers)},
        {kSystem32 + kWowOnly, ByCase(kInvalidName, Wow(kWowOnly), kInvalidName)},
        {kSystem32 + kOutsideCodePage, Native(kOutsideCodePage)},
    };
    if (!wow_.empty()) // the dialog insists on an existing folder
        cases.push_back({kSysWow64 + kDiffers, Wow(kDiffers)});
    Check("chosen", cases, true);
}

// A native file that cannot be opened is never replaced by its 32-bit stand-in.
TEST_F(Wow64, NativeFileHeldByAnotherProgram)
{
    HANDLE held = CreateFileW((native_ + kDiffers).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Check("held", {{kSystem32 + kDiffers, kInvalidName}}, false);
    CloseHandle(held);
    Check("let go", {{kSystem32 + kDiffers, Native(kDiffers)}}, false);
}

} // namespace
