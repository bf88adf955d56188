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

const std::string kInvalidName = PELORIN_TEXT_INVALID_FILE_NAME;
const std::string kReadFailed = PELORIN_TEXT_READ_FAILED;
const std::string kMatch = PELORIN_TEXT_VALUES_MATCH;
const std::string kDiffer = PELORIN_TEXT_VALUES_DIFFER;

using driver::Quoted;

class PelorinWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new test_support::ScratchFolder("window");
        CreateDirectoryA(folder_->Path("My Files").c_str(), nullptr);
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    static std::string File(const std::string& name, const std::string& content)
    {
        return folder_->File(name, Bytes(content));
    }
    static test_support::ScratchFolder* folder_;
};

test_support::ScratchFolder* PelorinWindow::folder_ = nullptr;

TEST_F(PelorinWindow, CommandLineTails)
{
    const std::string plain = File("plain.txt", "plain text\r\n");
    const std::string spaced = File("My Files\\disk image.iso", std::string(5000, 'i'));
    const std::string joined = File("ab.txt", "a and b");
    // A name of exactly 259 characters, and tails that run on past it.
    const std::string stem = folder_->Path("");
    const std::string longName = File(std::string(259 - stem.size(), 'L'), "long name");
    ASSERT_EQ(longName.size(), 259u);
    const std::string longTail = longName + std::string(300 - 259, 'T');
    const std::string longQuotedTail = "\"" + longName.substr(0, 100) + "\"" + longName.substr(100) + "\"TTTT";

    const struct {
        std::string tail;
        std::string shownName;
        std::string shownValue; // empty: the oracle's digest of shownName
        const char* what;
    } cases[] = {
        {Quoted(plain), plain, "", "quoted"},
        {plain, plain, "", "unquoted"},
        {spaced, spaced, "", "unquoted with blanks"},
        {Quoted(spaced), spaced, "", "quoted with blanks"},
        {folder_->Path("a\"b.txt"), joined, "", "quote in the middle"},
        {longName, longName, "", "259 characters"},
        // Beside the file of its first 259 characters, a longer name is shown whole and refused.
        {longTail, longTail, kInvalidName, "300 characters"},
        {longQuotedTail, longName + "TTTT", kInvalidName, "263 characters with quotes"},
        {Quoted(plain) + " " + Quoted(joined), plain + " " + joined, kInvalidName, "two quoted names are one"},
        {folder_->Path("missing.txt"), folder_->Path("missing.txt"), kInvalidName, "missing file"},
        {Quoted(folder_->Path("My Files")), folder_->Path("My Files"), kInvalidName, "directory"},
        {"Z:\\proc\\self\\mem", "Z:\\proc\\self\\mem", kReadFailed, "read error"},
        {"\"\"", "", "", "only quotes: nothing to compute"},
    };
    for (const auto& c : cases) {
        Pelorin pelorin;
        ASSERT_TRUE(pelorin.Start(c.tail)) << c.what;
        EXPECT_EQ(pelorin.Text(IDC_FILE_NAME), c.shownName) << c.what;
        const std::string expected =
            !c.shownValue.empty() || c.shownName.empty() ? c.shownValue : driver::OracleFileDigest(c.shownName);
        EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), expected) << c.what;
        EXPECT_EQ(pelorin.Close(), 1u);
    }
}

TEST_F(PelorinWindow, StartsEmptyWithFocusOnExitAndEnterCloses)
{
    Pelorin pelorin;
    ASSERT_TRUE(pelorin.Start(""));
    EXPECT_EQ(pelorin.Text(IDC_FILE_NAME), "");
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), "");
    EXPECT_EQ(pelorin.Text(IDC_REFERENCE), "");
    EXPECT_EQ(pelorin.FocusedWindow(), pelorin.Control(IDOK));
    driver::BringToFront(pelorin.Dialog());
    driver::PressKey(VK_RETURN);
    EXPECT_EQ(pelorin.WaitForExit(), 1u);
}

TEST_F(PelorinWindow, TypedNameThenCalculate)
{
    const std::string name = File("typed.bin", std::string(70000, 't'));
    Pelorin pelorin;
    ASSERT_TRUE(pelorin.Start(""));

    pelorin.Click(IDC_CALCULATE);
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), kInvalidName) << "empty name";

    pelorin.SetText(IDC_FILE_NAME, name);
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), "") << "a new name clears the value";
    pelorin.Click(IDC_CALCULATE);
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), driver::OracleFileDigest(name));

    // A keystroke in the name field clears the value; Alt+A calculates again.
    driver::BringToFront(pelorin.Dialog());
    ASSERT_TRUE(pelorin.TabTo(IDC_FILE_NAME));
    driver::PressKey(VK_END);
    driver::TypeText("x");
    EXPECT_EQ(pelorin.AwaitText(IDC_FILE_NAME, name + "x"), name + "x");
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), "");
    driver::PressChord(VK_MENU, 'A');
    EXPECT_EQ(pelorin.AwaitText(IDC_MD5_VALUE, kInvalidName), kInvalidName) << "missing file";
    ASSERT_TRUE(pelorin.TabTo(IDC_FILE_NAME));
    driver::PressKey(VK_END);
    driver::PressKey(VK_BACK);
    EXPECT_EQ(pelorin.AwaitText(IDC_MD5_VALUE, ""), "");
    driver::PressChord(VK_MENU, 'A');
    const std::string digest = driver::OracleFileDigest(name);
    EXPECT_EQ(pelorin.AwaitText(IDC_MD5_VALUE, digest), digest);

    // Quotes are part of a typed name.
    pelorin.SetText(IDC_FILE_NAME, Quoted(name));
    pelorin.Click(IDC_CALCULATE);
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), kInvalidName);
    EXPECT_EQ(pelorin.Close(), 1u);
}

TEST_F(PelorinWindow, FileChosenInTheOpenDialog)
{
    const std::string chosen = File("chosen.dat", std::string(1025, 'c'));
    const std::string missing = folder_->Path("not-there.dat");
    Pelorin pelorin;
    ASSERT_TRUE(pelorin.Start(""));

    const struct {
        std::string typed;
        std::string expected;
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
    PostMessageA(open, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(pelorin.WaitUntilOwnedDialogsAreGone());
    EXPECT_EQ(pelorin.Text(IDC_FILE_NAME), missing);
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), kInvalidName);
    EXPECT_EQ(pelorin.Close(), 1u);
}

// The file-open dialog moves the process's current folder as it walks through
// folders; a relative name still means the folder Pelorin was started in.
TEST_F(PelorinWindow, RelativeNameMeansTheStartFolderAfterTheOpenDialog)
{
    const std::string top = File("a.txt", "a in the start folder");
    CreateDirectoryA(folder_->Path("sub").c_str(), nullptr);
    File("sub\\a.txt", "a in the subfolder");
    const std::string chosen = File("sub\\b.txt", "b in the subfolder");
    Pelorin pelorin;
    ASSERT_TRUE(pelorin.StartCommandLine(Quoted(driver::PelorinPath()) + " a.txt", folder_->Folder()));
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), driver::OracleFileDigest(top));

    ASSERT_TRUE(pelorin.ChooseInOpenDialog("", "sub")) << "into the subfolder, then cancelled";
    EXPECT_EQ(pelorin.Text(IDC_FILE_NAME), "a.txt");
    pelorin.Click(IDC_CALCULATE);
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), driver::OracleFileDigest(top));

    ASSERT_TRUE(pelorin.ChooseInOpenDialog("b.txt", "sub")) << "a file chosen in the subfolder";
    EXPECT_EQ(pelorin.Text(IDC_FILE_NAME), chosen);
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), driver::OracleFileDigest(chosen));
    pelorin.SetText(IDC_FILE_NAME, "a.txt");
    pelorin.Click(IDC_CALCULATE);
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), driver::OracleFileDigest(top));
    EXPECT_EQ(pelorin.Close(), 1u);
}

} // namespace
