// Files dropped on the window: drop handles made here, as the shell makes them,
// which the dialog must free whatever it does with the drop.
#include "dialog_harness.h"
#include "support/digests.h"
#include "support/files.h"
#include "support/names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using harness::Dialog;
using harness::kInvalidName;
using test_support::Bytes;
using test_support::OracleFileDigest;

namespace {

class Drop : public ::testing::Test {
protected:
    std::wstring File(const std::wstring& name, const std::string& content)
    {
        return folder_.File(name, Bytes(content));
    }
    test_support::ScratchFolder folder_{"dialog-drop"};
};

TEST_F(Drop, TheFirstFileDroppedIsDigested)
{
    const std::wstring first = File(L"first file.bin", std::string(70001, 'f'));
    const std::wstring second = File(L"second.txt", "second");
    const std::wstring third = File(L"third.txt", "third");
    const std::wstring chinese = File(L"\u4E2D\u6587 \u6587\u4EF6.txt", "chinese"); // 中文 文件.txt
    const struct {
        std::vector<std::wstring> dropped;
        std::wstring value;
    } cases[] = {
        {{first}, OracleFileDigest(first)},
        {{second, third, first}, OracleFileDigest(second)},
        {{chinese}, OracleFileDigest(chinese)},
        {{folder_.WideFolder()}, kInvalidName},
    };
    Dialog dialog;
    ASSERT_TRUE(dialog.Made());
    for (const auto& c : cases) {
        EXPECT_TRUE(dialog.Drop(c.dropped)) << "the drop handle is freed";
        EXPECT_EQ(dialog.Text(IDC_FILE_NAME), c.dropped[0]);
        EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), c.value) << c.dropped[0];
    }
}

// Its first 259 characters name another file, which exists.
TEST_F(Drop, ANameTooLongToHoldIsShownWholeAndNeverDigested)
{
    const std::wstring cut =
        folder_.FileOfNameLength(kFileNameSize - 1, L'b', test_support::Bytes("the file of the cut name"));
    const std::wstring dropped = cut + std::wstring(41, L'b');
    Dialog dialog;
    ASSERT_TRUE(dialog.Made());
    EXPECT_TRUE(dialog.Drop({dropped}));
    EXPECT_EQ(dialog.Text(IDC_FILE_NAME), dropped);
    EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), kInvalidName);
    EXPECT_TRUE(dialog.Drop({cut}));
    EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), OracleFileDigest(cut));
}

// While the Compare box or the file-open dialog is up, the window is disabled
// and what it shows belongs to that box: a drop then changes nothing, and its
// handle is freed all the same.
TEST_F(Drop, ADropWhileABoxIsUpChangesNothing)
{
    const std::wstring compared = File(L"compared.txt", "the compared file");
    const std::wstring other = File(L"other.txt", "another file");
    const std::wstring digest = OracleFileDigest(compared);
    Dialog dialog(compared);
    ASSERT_TRUE(dialog.Made());
    dialog.Paste(IDC_REFERENCE, digest);
    bool freed = false;
    harness::g_answers.whileUp = [&] {
        EXPECT_FALSE(IsWindowEnabled(dialog.Window()));
        freed = dialog.Drop({other});
        EXPECT_EQ(dialog.Text(IDC_FILE_NAME), compared);
        EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), digest);
    };
    EXPECT_EQ(dialog.Compare().text, harness::kMatch);
    EXPECT_TRUE(freed) << "behind the message box";
    freed = false;
    dialog.Press(IDC_BROWSE); // cancelled
    EXPECT_TRUE(freed) << "behind the file-open dialog";
    ASSERT_EQ(harness::g_boxes.size(), 2u);
    EXPECT_TRUE(harness::g_boxes[1].openDialog);
    harness::g_answers = {};
    EXPECT_EQ(dialog.Text(IDC_FILE_NAME), compared);
    EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), digest);

    // Once the box is gone, a drop counts again.
    EXPECT_TRUE(dialog.Drop({other}));
    EXPECT_EQ(dialog.Text(IDC_FILE_NAME), other);
    EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), OracleFileDigest(other));
}

} // namespace
