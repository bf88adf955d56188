// Compare and the reference field: the message box's text, caption, icon and buttons.
#include "dialog_harness.h"
#include "support/digests.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using harness::Box;
using harness::Dialog;
using harness::kDiffer;
using harness::kInvalidName;
using harness::kMatch;
using harness::kReadFailed;

namespace {

const std::wstring kAbcDigest = L"900150983cd24fb0d6963f7d28e17f72";

// The box for an outcome: its text, no caption, the OK button alone, and the
// information icon for a match, the error icon for a difference.
void ExpectOutcome(const Box& box, bool match, const std::string& what)
{
    EXPECT_EQ(box.text, match ? kMatch : kDiffer) << what;
    EXPECT_EQ(box.caption, L"") << what;
    EXPECT_EQ(box.icon, LoadIconA(nullptr, match ? IDI_INFORMATION : IDI_ERROR)) << what;
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK}) << what;
}

class Compare : public ::testing::Test {
protected:
    void SetUp() override { abc_ = folder_.File(L"abc.txt", test_support::Bytes("abc")); }
    test_support::ScratchFolder folder_{"dialog-compare"};
    std::wstring abc_;
};

TEST_F(Compare, OutcomesInTheMessageBox)
{
    // 文, double-byte in code page 936: 40 pasted, 32 kept by the field.
    const std::wstring chinese(40, L'\u6587');
    const std::wstring missing = folder_.Path(L"missing");
    const struct {
        std::wstring file; // on the command line, if any
        std::wstring pasted;
        std::wstring kept;
        const char* what;
        bool match;
    } cases[] = {
        {L"", L"", L"", "both empty", true},
        {L"", kAbcDigest, kAbcDigest, "value empty", false},
        {abc_, kAbcDigest, kAbcDigest, "same digest", true},
        {abc_, L"900150983CD24FB0D6963F7D28E17F72", kAbcDigest, "capitals are lowered by the field", true},
        {abc_, kAbcDigest + L" and more", kAbcDigest, "the field keeps 32 characters", true},
        {abc_, L"900150983cd24fb0", L"900150983cd24fb0", "prefix", false},
        {abc_, L" 900150983cd24fb0d6963f7d28e17f7", L" 900150983cd24fb0d6963f7d28e17f7", "leading blank", false},
        {abc_, L"900150983cd24fb0d6963f7d28e17f7 ", L"900150983cd24fb0d6963f7d28e17f7 ", "trailing blank", false},
        {abc_, L"", L"", "reference empty", false},
        {abc_, L"   ", L"   ", "blanks", false},
        {abc_, chinese, chinese.substr(0, 32), "Chinese characters", false},
        {missing, kInvalidName, kInvalidName, "the failure text itself", true},
        {missing, kReadFailed, kReadFailed, "the other failure text", false},
    };
    for (const auto& c : cases) {
        Dialog dialog(c.file);
        ASSERT_TRUE(dialog.Made());
        dialog.Paste(IDC_REFERENCE, c.pasted);
        EXPECT_EQ(dialog.Text(IDC_REFERENCE), c.kept) << c.what;
        ExpectOutcome(dialog.Compare(), c.match, c.what);
        EXPECT_EQ(dialog.Text(IDC_REFERENCE), c.kept) << "no command writes the reference: " << c.what;
    }
}

TEST_F(Compare, EditingTheNameClearsTheValueCompared)
{
    Dialog dialog(folder_.Path(L"missing"));
    ASSERT_TRUE(dialog.Made());
    ASSERT_EQ(dialog.Text(IDC_MD5_VALUE), kInvalidName);
    dialog.Paste(IDC_REFERENCE, kAbcDigest);
    ExpectOutcome(dialog.Compare(), false, "invalid name");

    dialog.SetText(IDC_FILE_NAME, abc_);
    dialog.Press(IDC_CALCULATE);
    ExpectOutcome(dialog.Compare(), true, "calculated");
    // Editing the name clears the value, so the comparison is against an empty value.
    dialog.SetText(IDC_FILE_NAME, abc_ + L" ");
    ExpectOutcome(dialog.Compare(), false, "edited");
}

TEST_F(Compare, TypedReferenceKeeps32LowerCaseCharactersAndAltCCompares)
{
    Dialog dialog(abc_);
    ASSERT_TRUE(dialog.Made());
    dialog.Type(IDC_REFERENCE, L"900150983CD24FB0D6963F7D28E17F72!");
    EXPECT_EQ(dialog.Text(IDC_REFERENCE), kAbcDigest) << "a 33rd character refused, capitals lowered";
    EXPECT_TRUE(dialog.AltKey(L'c'));
    ASSERT_EQ(harness::g_boxes.size(), 1u);
    ExpectOutcome(harness::g_boxes[0], true, "Alt+C");
}

} // namespace
