// The file a name on the command line denotes, for a 32-bit Pelorin on 32-bit
// and on 64-bit Windows (WoW64), and for the 64-bit one: the file the system's
// own programs see by that name. Under WoW64 the redirector would swap
// System32's files for SysWOW64's; the 64-bit Pelorin has no redirector to
// turn off and no Sysnative alias. The names typed and chosen are tested in the
// dialog's own process (tests/dialog/wow64_names_test.cpp), a drop from outside in
// wow64_drop_test.py. The fixtures are written by their real names, beside the
// system's files (test_support::MayWriteSystemFolders).
#include "checksum/file_digest.h"
#include "checksum/texts.h"
#include "pelorin_driver.h"
#include "resources/resource.h"
#include "support/digests.h"
#include "support/names.h"
#include "support/shown_text.h"
#include "support/windows_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using driver::Pelorin;
using test_support::kSysnative;
using test_support::kSystem32;
using test_support::kSysWow64;
using test_support::UnderWow64;

namespace {

// Names of this test's own, apart from those of the other tests in the same prefix.
const std::wstring kDiffers = L"pelorin-program-differs.txt";
const std::wstring kOutsideCodePage = L"pelorin-program-cr\u00E2ne.txt"; // beside its best fit, crane

class Wow64CommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_UNLESS_SYSTEM_FOLDERS_WRITABLE();
        wchar_t wow[MAX_PATH] = {};
        const bool os64 = GetSystemWow64DirectoryW(wow, MAX_PATH) != 0;
        for (const auto& [folder, which] :
             {std::make_pair(native_, "System32"), std::make_pair(kSysWow64, "SysWOW64")}) {
            if (folder == kSysWow64 && !os64)
                continue;
            Write(folder + kDiffers, std::string(which) + ", its own");
            Write(folder + kOutsideCodePage, std::string(which) + ", cr\xC3\xA2ne");
            Write(folder + L"pelorin-program-crane.txt", std::string(which) + ", crane");
        }
    }
    void TearDown() override
    {
        for (const std::wstring& name : written_)
            DeleteFileW(name.c_str());
    }
    void Write(const std::wstring& name, const std::string& content)
    {
        written_.push_back(name); // removed even if written in part
        test_support::WriteSystemFixture(name, content);
    }
    const std::wstring native_ = test_support::NativeSystem32();
    std::vector<std::wstring> written_;
};

TEST_F(Wow64CommandLine, EachNameMeansTheFileTheSystemsProgramsSee)
{
    const std::wstring invalid = test_support::Shown(PELORIN_TEXT_INVALID_FILE_NAME);
    const struct {
        std::wstring name;
        std::wstring value;
    } cases[] = {
        {kSystem32 + kDiffers, test_support::OracleFileDigest(native_ + kDiffers)},
        {kSystem32 + kOutsideCodePage, test_support::OracleFileDigest(native_ + kOutsideCodePage)},
        // Sysnative is the 32-bit programs' name for System32 on 64-bit Windows alone.
        {kSysnative + kDiffers, UnderWow64() ? test_support::OracleFileDigest(native_ + kDiffers) : invalid},
    };
    for (const auto& c : cases) {
        Pelorin pelorin;
        ASSERT_TRUE(pelorin.Start(test_support::Quoted(c.name)));
        EXPECT_EQ(pelorin.Text(IDC_FILE_NAME), c.name);
        EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), c.value) << driver::Utf8(c.name);
        EXPECT_EQ(pelorin.Close(), 1u);
    }
}

} // namespace
