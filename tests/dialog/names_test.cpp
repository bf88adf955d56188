// However a name is given (typed, pasted, chosen, dropped), the file it
// names is read, character for character.
//
// Windows hands an ANSI program its ANSI code page's copy of each name, where a
// character it lacks becomes a look-alike or "?". Files whose names differ
// only by such characters lie side by side here with different contents;
// each name must show its own file's digest, typed, pasted, chosen in the
// file-open dialog and dropped.
#include "dialog_harness.h"
#include "support/digests.h"
#include "support/files.h"
#include "support/names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using harness::Dialog;
using harness::kInvalidName;
using test_support::OracleFileDigest;

namespace {

class Names : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<std::wstring> names;
        for (const auto& pair : test_support::LookAlikes())
            names.insert(names.end(), {pair.name, pair.bestFit});
        // Names that code page 936 or 1252 cannot write, or writes exactly.
        names.insert(names.end(),
                     {L"\U0001F3B5.txt", L"\uD55C\uAD6D.txt", L"\u00E4.txt", L"\u4E2D\u6587 \u6587\u4EF6.txt"});
        for (const std::wstring& name : names) {
            const std::wstring path =
                folder_.File(name, test_support::Bytes("the file named " + std::to_string(names_.size())));
            names_.push_back(path);
            values_.push_back(OracleFileDigest(path));
        }
        folder_.File(L"x-y.txt", test_support::Bytes("the look-alike of a missing name"));
        missing_ = folder_.Path(L"x\u00ADy.txt");
    }

    // Each name given that way shows its own file's digest, and a missing one beside its look-alike none.
    void CheckWay(const char* way, const std::function<void(const Dialog&, const std::wstring&)>& give,
                  bool withMissing = true)
    {
        Dialog dialog;
        ASSERT_TRUE(dialog.Made());
        for (std::size_t i = 0; i < names_.size(); ++i) {
            give(dialog, names_[i]);
            EXPECT_EQ(dialog.Text(IDC_FILE_NAME), names_[i]) << way;
            EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), values_[i]) << way << ": the file " << i;
        }
        if (withMissing) {
            give(dialog, missing_);
            EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), kInvalidName) << way << ": a missing name";
        }
    }

    test_support::ScratchFolder folder_{"dialog-names"};
    std::vector<std::wstring> names_;
    std::vector<std::wstring> values_;
    std::wstring missing_;
};

TEST_F(Names, Typed)
{
    CheckWay("typed", [](const Dialog& dialog, const std::wstring& name) {
        dialog.SetText(IDC_FILE_NAME, name);
        dialog.Press(IDC_CALCULATE);
    });
}

TEST_F(Names, Pasted)
{
    CheckWay("pasted", [](const Dialog& dialog, const std::wstring& name) {
        dialog.Paste(IDC_FILE_NAME, name);
        dialog.Press(IDC_CALCULATE);
    });
}

TEST_F(Names, ChosenInTheOpenDialog)
{
    CheckWay("chosen", [](const Dialog& dialog, const std::wstring& name) { dialog.Browse(name); });
}

// Only files that exist can be dropped.
TEST_F(Names, Dropped)
{
    CheckWay(
        "dropped", [](const Dialog& dialog, const std::wstring& name) { EXPECT_TRUE(dialog.Drop({name})); }, false);
}

// Typed through the ANSI interface, the code page's bytes of a name are that
// name: 中文 文件.txt's in code page 936, ä.txt's in 1252, the last of the
// names that the system's code page writes exactly and ASCII does not.
TEST_F(Names, CodePageBytesOfAName)
{
    std::size_t last = names_.size();
    std::string leafBytes;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const std::string bytes = test_support::AnsiBytes(names_[i].substr(folder_.WideFolder().size() + 1));
        if (std::any_of(bytes.begin(), bytes.end(), [](char byte) { return (byte & 0x80) != 0; })) {
            last = i;
            leafBytes = bytes;
        }
    }
    if (last == names_.size())
        GTEST_SKIP() << "the ANSI code page, " << GetACP() << ", writes none of the names that ASCII does not";
    const std::string typed = folder_.Folder() + "\\" + leafBytes;
    Dialog dialog;
    ASSERT_TRUE(dialog.Made());
    SetDlgItemTextA(dialog.Window(), IDC_FILE_NAME, typed.c_str());
    wchar_t shown[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, typed.c_str(), -1, shown, MAX_PATH);
    ASSERT_EQ(dialog.Text(IDC_FILE_NAME), shown);
    dialog.Press(IDC_CALCULATE);
    EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), values_[last]);
}

} // namespace
