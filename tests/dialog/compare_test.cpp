// Compare and the reference field, through the real window and its message box.
#include "checksum/checksum.h"
#include "pelorin_driver.h"
#include "resources/resource.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using driver::Pelorin;

namespace {

const std::wstring kMatch = driver::Shown(PELORIN_UTF16_VALUES_MATCH);
const std::wstring kDiffer = driver::Shown(PELORIN_UTF16_VALUES_DIFFER);

enum class Icon { kInformation, kError, kUnknown };

int SamePixels(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b)
{
    int same = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        same += a[i] == b[i];
    return same;
}

BOOL CALLBACK FindIconStatic(HWND child, LPARAM lParam)
{
    char className[32] = {};
    GetClassNameA(child, className, sizeof className);
    if (lstrcmpiA(className, "Static") == 0 && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        *reinterpret_cast<HWND*>(lParam) = child;
        return FALSE;
    }
    return TRUE;
}

// Which system icon the message box shows, by its pixels.
Icon MessageBoxIcon(HWND box)
{
    HWND iconStatic = nullptr;
    EnumChildWindows(box, FindIconStatic, reinterpret_cast<LPARAM>(&iconStatic));
    if (iconStatic == nullptr)
        return Icon::kUnknown;
    RECT rect;
    GetWindowRect(iconStatic, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const std::vector<COLORREF> shown = driver::ScreenPixels(rect);
    if (shown.empty())
        return Icon::kUnknown;
    // The system icon drawn as a message box draws it, on the same background.
    const COLORREF background = shown[0];
    const int information =
        SamePixels(shown, driver::DrawnIcon(LoadIconA(nullptr, IDI_INFORMATION), width, height, 0, background));
    const int error = SamePixels(shown, driver::DrawnIcon(LoadIconA(nullptr, IDI_ERROR), width, height, 0, background));
    const int enough = static_cast<int>(shown.size()) * 9 / 10;
    if (information >= enough && information > error)
        return Icon::kInformation;
    if (error >= enough && error > information)
        return Icon::kError;
    return Icon::kUnknown;
}

struct Outcome {
    std::wstring text;
    std::wstring caption;
    Icon icon;
};

// Presses Compare, reads the message box and dismisses it with OK.
Outcome PressCompare(const Pelorin& pelorin)
{
    pelorin.PostClick(IDC_COMPARE);
    HWND box = pelorin.WaitForOwnedDialog();
    if (box == nullptr)
        return {L"no message box", L"", Icon::kUnknown};
    if (!driver::WaitUntilPainted(box))
        return {L"a message box that never painted", L"", Icon::kUnknown};
    Outcome outcome = {driver::MessageText(box), driver::WindowText(box), MessageBoxIcon(box)};
    pelorin.Dismiss(box, IDOK);
    return outcome;
}

TEST(Compare, OutcomesInTheMessageBox)
{
    test_support::ScratchFolder folder("compare");
    const std::wstring name = folder.File(L"abc.txt", test_support::Bytes("abc"));
    const std::wstring digest = L"900150983cd24fb0d6963f7d28e17f72";
    const struct {
        bool withFile;
        bool match;
        std::wstring pasted;
        const char* what;
    } cases[] = {
        {false, true, L"", "both empty"},
        {false, false, digest, "value empty"},
        {true, true, digest, "same digest"},
        {true, true, L"900150983CD24FB0D6963F7D28E17F72", "capitals are lowered by the field"},
        {true, false, L"900150983cd24fb0", "prefix"},
        {true, false, L" 900150983cd24fb0d6963f7d28e17f7", "leading blank"},
        {true, false, L"900150983cd24fb0d6963f7d28e17f7 ", "trailing blank"},
        {true, false, L"", "reference empty"},
    };
    for (const auto& c : cases) {
        Pelorin pelorin;
        ASSERT_TRUE(pelorin.Start(c.withFile ? name : L""));
        pelorin.Paste(IDC_REFERENCE, c.pasted);
        const Outcome outcome = PressCompare(pelorin);
        EXPECT_EQ(outcome.text, c.match ? kMatch : kDiffer) << c.what;
        EXPECT_EQ(outcome.caption, L"") << c.what;
        EXPECT_EQ(outcome.icon, c.match ? Icon::kInformation : Icon::kError) << c.what;
        EXPECT_EQ(pelorin.Close(), 1u);
    }
}

TEST(Compare, InvalidNameAgainstADigestDiffersAndEditingClearsTheValue)
{
    test_support::ScratchFolder folder("compare-invalid");
    const std::wstring name = folder.File(L"abc.txt", test_support::Bytes("abc"));
    Pelorin pelorin;
    ASSERT_TRUE(pelorin.Start(folder.Path(L"missing")));
    ASSERT_EQ(pelorin.Text(IDC_MD5_VALUE), driver::Shown(PELORIN_UTF16_INVALID_FILE_NAME));
    pelorin.Paste(IDC_REFERENCE, L"900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(PressCompare(pelorin).text, kDiffer);

    pelorin.SetText(IDC_FILE_NAME, name);
    pelorin.Click(IDC_CALCULATE);
    EXPECT_EQ(PressCompare(pelorin).text, kMatch);
    // Editing the name clears the value, so the comparison is against an empty value.
    pelorin.SetText(IDC_FILE_NAME, name + L" ");
    EXPECT_EQ(PressCompare(pelorin).text, kDiffer);
    EXPECT_EQ(pelorin.Text(IDC_REFERENCE), L"900150983cd24fb0d6963f7d28e17f72") << "no command writes the reference";
}

TEST(Compare, ReferenceFieldKeeps32LowerCaseCharacters)
{
    Pelorin pelorin;
    ASSERT_TRUE(pelorin.Start(L""));
    pelorin.Paste(IDC_REFERENCE, L"ABCDEF0123456789ABCDEF0123456789XYZ");
    EXPECT_EQ(pelorin.Text(IDC_REFERENCE), L"abcdef0123456789abcdef0123456789") << "pasted";

    pelorin.SetText(IDC_REFERENCE, L"");
    driver::BringToFront(pelorin.Dialog());
    ASSERT_TRUE(pelorin.TabTo(IDC_REFERENCE));
    driver::TypeText(L"D41D8CD98F00B204E9800998ECF8427E!");
    EXPECT_EQ(pelorin.AwaitText(IDC_REFERENCE, L"d41d8cd98f00b204e9800998ecf8427e"),
              L"d41d8cd98f00b204e9800998ecf8427e")
        << "typed";

    // Alt+C presses Compare.
    driver::PressChord(VK_MENU, 'C');
    EXPECT_EQ(pelorin.AnswerMessageBox(), kDiffer);
    EXPECT_EQ(pelorin.Close(), 1u);
}

} // namespace
