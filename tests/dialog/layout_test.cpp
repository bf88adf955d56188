// The dialog made from its template, against the template: caption, styles,
// font, icons, controls, tab order and access keys.
#include "dialog_harness.h"

#include <gtest/gtest.h>

#include <string>

using harness::Dialog;

namespace {

struct ControlLayout {
    int id;
    const wchar_t* className;
    const wchar_t* text;          // nullptr for pictures
    int left, top, width, height; // dialog units
    DWORD style;                  // besides WS_CHILD and WS_VISIBLE
};

const ControlLayout kControls[] = {
    {IDOK, L"Button", L"\u9000\u51FA(&X)", 270, 82, 50, 17, BS_DEFPUSHBUTTON | WS_TABSTOP},       // 退出
    {IDC_CALCULATE, L"Button", L"\u8BA1\u7B97(&A)", 270, 38, 50, 17, BS_PUSHBUTTON | WS_TABSTOP}, // 计算
    {IDC_MD5_VALUE, L"Edit", L"", 8, 47, 251, 12, ES_READONLY | ES_LOWERCASE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {IDC_FILE_NAME, L"Edit", L"", 8, 15, 231, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {IDC_BROWSE, L"Button", L"...", 242, 15, 17, 12, BS_PUSHBUTTON | WS_TABSTOP},
    // 文件名(支持文件拖放)
    {-1, L"Button", L"\u6587\u4EF6\u540D(\u652F\u6301\u6587\u4EF6\u62D6\u653E)", 2, 2, 263, 32, BS_GROUPBOX},
    {-1, L"Button", L"MD5 \u6821\u9A8C\u503C", 2, 35, 263, 32, BS_GROUPBOX}, // MD5 校验值
    {-1, L"Static", nullptr, 268, 11, 11, 10, SS_BITMAP},
    {-1, L"Static", nullptr, 282, 11, 11, 10, SS_BITMAP},
    {-1, L"Static", nullptr, 308, 11, 11, 10, SS_BITMAP},
    {-1, L"Static", nullptr, 295, 6, 11, 10, SS_BITMAP},
    {IDC_REFERENCE, L"Edit", L"", 8, 80, 251, 12, ES_LOWERCASE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {-1, L"Button", L"\u8BF7\u8F93\u5165\u4E00\u4E2A\u53C2\u7167\u503C", 2, 68, 263, 32,
     BS_GROUPBOX}, // 请输入一个参照值
    {IDC_COMPARE, L"Button", L"\u6BD4\u8F83(&C)", 270, 60, 50, 17, BS_PUSHBUTTON | WS_TABSTOP}, // 比较
};

std::wstring TextOf(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

TEST(Layout, CaptionStylesAndFont)
{
    Dialog dialog;
    ASSERT_TRUE(dialog.Made());
    EXPECT_EQ(TextOf(dialog.Window()), driver::kCaption);
    // The dialog manager adds WS_CLIPSIBLINGS and DS_3DLOOK itself.
    const DWORD style = static_cast<DWORD>(GetWindowLongW(dialog.Window(), GWL_STYLE));
    EXPECT_EQ(style & ~static_cast<DWORD>(WS_VISIBLE | WS_CLIPSIBLINGS | DS_3DLOOK), 0x00CA0840u) << std::hex << style;
    EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0u) << "neither maximised nor resized";
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(dialog.Window(), GWL_EXSTYLE));
    EXPECT_EQ(exStyle & 0x00000218u, 0x00000218u) << std::hex << exStyle;
    EXPECT_EQ(exStyle & WS_EX_TOPMOST, static_cast<DWORD>(WS_EX_TOPMOST)) << "above ordinary windows";
    // Unicode windows all: on Windows an ANSI edit control keeps its text in
    // the ANSI code page (checksum.h, on names).
    EXPECT_TRUE(IsWindowUnicode(dialog.Window()));

    HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog.Window(), WM_GETFONT, 0, 0));
    LOGFONTW logFont = {};
    ASSERT_NE(GetObjectW(font, sizeof logFont, &logFont), 0);
    EXPECT_EQ(std::wstring(logFont.lfFaceName), L"\x5B8B\x4F53"); // 宋体
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(-logFont.lfHeight, MulDiv(9, GetDeviceCaps(screen, LOGPIXELSY), 72));
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(logFont.lfWeight, FW_NORMAL);
    EXPECT_EQ(logFont.lfItalic, 0);
    EXPECT_EQ(logFont.lfCharSet, DEFAULT_CHARSET);
}

// The caption's small icon is the program's own; the large one stays unset,
// so the taskbar and Alt+Tab show the system's choice.
TEST(Layout, SmallIconOnly)
{
    Dialog dialog;
    ASSERT_TRUE(dialog.Made());
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(dialog.Window(), WM_GETICON, ICON_SMALL, 0)),
              LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_MAIN)));
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(dialog.Window(), WM_GETICON, ICON_BIG, 0)), nullptr);
}

TEST(Layout, ControlsInTemplateOrder)
{
    Dialog dialog;
    ASSERT_TRUE(dialog.Made());
    HWND child = GetWindow(dialog.Window(), GW_CHILD);
    for (const ControlLayout& wanted : kControls) {
        ASSERT_NE(child, nullptr);
        const std::wstring what = wanted.text ? wanted.text : L"picture";
        EXPECT_TRUE(IsWindowUnicode(child)) << what;
        wchar_t className[32] = {};
        GetClassNameW(child, className, 32);
        EXPECT_EQ(lstrcmpiW(className, wanted.className), 0) << what << ": " << className;
        EXPECT_EQ(GetDlgCtrlID(child), wanted.id) << what;
        // The dialog manager draws an edit control's border as a client edge.
        const bool isEdit = lstrcmpiW(wanted.className, L"Edit") == 0;
        const DWORD style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
        const DWORD expectedStyle =
            (isEdit ? wanted.style & ~static_cast<DWORD>(WS_BORDER) : wanted.style) | WS_CHILD | WS_VISIBLE;
        EXPECT_EQ(style, expectedStyle) << what << std::hex << " style " << style;
        if (isEdit) {
            EXPECT_NE(GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0) << what;
        }
        if (wanted.text) {
            EXPECT_EQ(TextOf(child), wanted.text);
        }
        RECT expected = {wanted.left, wanted.top, wanted.left + wanted.width, wanted.top + wanted.height};
        MapDialogRect(dialog.Window(), &expected);
        RECT actual;
        GetWindowRect(child, &actual);
        MapWindowPoints(nullptr, dialog.Window(), reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, expected.left) << what;
        EXPECT_EQ(actual.top, expected.top) << what;
        if (wanted.text) {
            EXPECT_EQ(actual.right, expected.right) << what;
            EXPECT_EQ(actual.bottom, expected.bottom) << what;
        } else {
            // A picture takes the size of its bitmap.
            EXPECT_EQ(actual.right - actual.left, 16) << what;
            EXPECT_EQ(actual.bottom - actual.top, 16) << what;
        }
        child = GetWindow(child, GW_HWNDNEXT);
    }
    EXPECT_EQ(child, nullptr) << "more controls than the template has";
}

TEST(Layout, TabOrderFromExitRoundToExit)
{
    Dialog dialog;
    ASSERT_TRUE(dialog.Made());
    ASSERT_EQ(GetFocus(), dialog.Control(IDOK)) << "the focus at start";
    HWND next = dialog.Control(IDOK);
    for (int id : {IDC_CALCULATE, IDC_MD5_VALUE, IDC_FILE_NAME, IDC_BROWSE, IDC_REFERENCE, IDC_COMPARE, IDOK}) {
        next = GetNextDlgTabItem(dialog.Window(), next, FALSE);
        EXPECT_EQ(next, dialog.Control(id)) << "the tab stop after, toward " << id;
        EXPECT_TRUE(dialog.Key(VK_TAB));
        EXPECT_EQ(GetFocus(), dialog.Control(id)) << "Tab to " << id;
    }
}

} // namespace
