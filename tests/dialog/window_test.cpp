// The real Pelorin.exe, started with exact command lines and driven from outside.
#include "checksum/checksum.h"
#include "pelorin_driver.h"
#include "resources/resource.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using driver::Pelorin;
using test_support::Bytes;

namespace {

const std::wstring kInvalidName = driver::Shown(PELORIN_UTF16_INVALID_FILE_NAME);
const std::wstring kReadFailed = driver::Shown(PELORIN_UTF16_READ_FAILED);

using driver::Quoted;

class PelorinWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new test_support::ScratchFolder("window");
        CreateDirectoryW(folder_->Path(L"My Files").c_str(), nullptr);
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    static std::wstring File(const std::wstring& name, const std::string& content)
    {
        return folder_->File(name, Bytes(content));
    }
    static test_support::ScratchFolder* folder_;
};

test_support::ScratchFolder* PelorinWindow::folder_ = nullptr;

TEST_F(PelorinWindow, CommandLineTails)
{
    const std::wstring plain = File(L"plain.txt", "plain text\r\n");
    const std::wstring spaced = File(L"My Files\\disk image.iso", std::string(5000, 'i'));
    const std::wstring joined = File(L"ab.txt", "a and b");
    // A name of exactly 259 characters, and tails that run on past it.
    const std::wstring stem = folder_->Path(L"");
    const std::wstring longName = File(std::wstring(259 - stem.size(), L'L'), "long name");
    ASSERT_EQ(longName.size(), 259u);
    const std::wstring longTail = longName + std::wstring(300 - 259, L'T');
    const std::wstring longQuotedTail = L"\"" + longName.substr(0, 100) + L"\"" + longName.substr(100) + L"\"TTTT";

    const struct {
        std::wstring tail;
        std::wstring shownName;
        std::wstring shownValue; // empty: the oracle's digest of shownName
        const char* what;
    } cases[] = {
        {Quoted(plain), plain, L"", "quoted"},
        {plain, plain, L"", "unquoted"},
        {spaced, spaced, L"", "unquoted with blanks"},
        {Quoted(spaced), spaced, L"", "quoted with blanks"},
        {folder_->Path(L"a\"b.txt"), joined, L"", "quote in the middle"},
        {longName, longName, L"", "259 characters"},
        // Beside the file of its first 259 characters, a longer name is shown whole and refused.
        {longTail, longTail, kInvalidName, "300 characters"},
        {longQuotedTail, longName + L"TTTT", kInvalidName, "263 characters with quotes"},
        {Quoted(plain) + L" " + Quoted(joined), plain + L" " + joined, kInvalidName, "two quoted names are one"},
        {folder_->Path(L"missing.txt"), folder_->Path(L"missing.txt"), kInvalidName, "missing file"},
        {Quoted(folder_->Path(L"My Files")), folder_->Path(L"My Files"), kInvalidName, "directory"},
        {L"Z:\\proc\\self\\mem", L"Z:\\proc\\self\\mem", kReadFailed, "read error"},
        {L"\"\"", L"", L"", "only quotes: nothing to compute"},
    };
    for (const auto& c : cases) {
        Pelorin pelorin;
        ASSERT_TRUE(pelorin.Start(c.tail)) << c.what;
        EXPECT_EQ(pelorin.Text(IDC_FILE_NAME), c.shownName) << c.what;
        const std::wstring expected =
            !c.shownValue.empty() || c.shownName.empty() ? c.shownValue : driver::OracleFileDigest(c.shownName);
        EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), expected) << c.what;
        EXPECT_EQ(pelorin.Close(), 1u);
    }
}

TEST_F(PelorinWindow, StartsEmptyWithFocusOnExitAndEnterCloses)
{
    Pelorin pelorin;
    ASSERT_TRUE(pelorin.Start(L""));
    EXPECT_EQ(pelorin.Text(IDC_FILE_NAME), L"");
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), L"");
    EXPECT_EQ(pelorin.Text(IDC_REFERENCE), L"");
    EXPECT_EQ(pelorin.FocusedWindow(), pelorin.Control(IDOK));
    driver::BringToFront(pelorin.Dialog());
    driver::PressKey(VK_RETURN);
    EXPECT_EQ(pelorin.WaitForExit(), 1u);
}

TEST_F(PelorinWindow, TypedNameThenCalculate)
{
    const std::wstring name = File(L"typed.bin", std::string(70000, 't'));
    Pelorin pelorin;
    ASSERT_TRUE(pelorin.Start(L""));

    pelorin.Click(IDC_CALCULATE);
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), kInvalidName) << "empty name";

    pelorin.SetText(IDC_FILE_NAME, name);
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), L"") << "a new name clears the value";
    pelorin.Click(IDC_CALCULATE);
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), driver::OracleFileDigest(name));

    // Keystrokes in the name field, capitals (Shift) among them, clear the
    // value; Alt+A calculates again.
    driver::BringToFront(pelorin.Dialog());
    ASSERT_TRUE(pelorin.TabTo(IDC_FILE_NAME));
    driver::PressKey(VK_END);
    driver::TypeText(L"Xy");
    EXPECT_EQ(pelorin.AwaitText(IDC_FILE_NAME, name + L"Xy"), name + L"Xy");
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), L"");
    driver::PressChord(VK_MENU, 'A');
    EXPECT_EQ(pelorin.AwaitText(IDC_MD5_VALUE, kInvalidName), kInvalidName) << "missing file";
    ASSERT_TRUE(pelorin.TabTo(IDC_FILE_NAME));
    driver::PressKey(VK_END);
    for (int i = 0; i < 2; ++i)
        driver::PressKey(VK_BACK);
    EXPECT_EQ(pelorin.AwaitText(IDC_FILE_NAME, name), name);
    EXPECT_EQ(pelorin.AwaitText(IDC_MD5_VALUE, L""), L"");
    driver::PressChord(VK_MENU, 'A');
    const std::wstring digest = driver::OracleFileDigest(name);
    EXPECT_EQ(pelorin.AwaitText(IDC_MD5_VALUE, digest), digest);

    // Quotes are part of a typed name.
    pelorin.SetText(IDC_FILE_NAME, Quoted(name));
    pelorin.Click(IDC_CALCULATE);
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), kInvalidName);
    EXPECT_EQ(pelorin.Close(), 1u);
}

TEST_F(PelorinWindow, FileChosenInTheOpenDialog)
{
    const std::wstring chosen = File(L"chosen.dat", std::string(1025, 'c'));
    const std::wstring missing = folder_->Path(L"not-there.dat");
    Pelorin pelorin;
    ASSERT_TRUE(pelorin.Start(L""));

    const struct {
        std::wstring typed;
        std::wstring expected;
    } cases[] = {{chosen, driver::OracleFileDigest(chosen)}, {missing, kInvalidName}};
    for (const auto& c : cases) {
        ASSERT_TRUE(pelorin.ChooseInOpenDialog(c.typed));
        EXPECT_EQ(pelorin.Text(IDC_FILE_NAME), c.typed);
        EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), c.expected) << c.typed;
    }

    // Cancel changes nothing.
    pelorin.PostClick(IDC_BROWSE);
    HWND open = pelorin.WaitForOwnedDialog();
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(pelorin.Dismiss(open, IDCANCEL));
    EXPECT_EQ(pelorin.Text(IDC_FILE_NAME), missing);
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), kInvalidName);
    EXPECT_EQ(pelorin.Close(), 1u);
}

// The file-open dialog moves the process's current folder as it walks through
// folders; a relative name still means the folder Pelorin was started in.
TEST_F(PelorinWindow, RelativeNameMeansTheStartFolderAfterTheOpenDialog)
{
    const std::wstring top = File(L"a.txt", "a in the start folder");
    CreateDirectoryW(folder_->Path(L"sub").c_str(), nullptr);
    File(L"sub\\a.txt", "a in the subfolder");
    const std::wstring chosen = File(L"sub\\b.txt", "b in the subfolder");
    Pelorin pelorin;
    ASSERT_TRUE(pelorin.StartCommandLine(Quoted(driver::PelorinPath()) + L" a.txt", folder_->WideFolder()));
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), driver::OracleFileDigest(top));

    ASSERT_TRUE(pelorin.ChooseInOpenDialog(L"", L"sub")) << "into the subfolder, then cancelled";
    EXPECT_EQ(pelorin.Text(IDC_FILE_NAME), L"a.txt");
    pelorin.Click(IDC_CALCULATE);
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), driver::OracleFileDigest(top));

    ASSERT_TRUE(pelorin.ChooseInOpenDialog(L"b.txt", L"sub")) << "a file chosen in the subfolder";
    EXPECT_EQ(pelorin.Text(IDC_FILE_NAME), chosen);
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), driver::OracleFileDigest(chosen));
    pelorin.SetText(IDC_FILE_NAME, L"a.txt");
    pelorin.Click(IDC_CALCULATE);
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), driver::OracleFileDigest(top));
    EXPECT_EQ(pelorin.Close(), 1u);
}

} // namespace
