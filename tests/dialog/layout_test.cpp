// The live window against its template: caption, styles,
// font, controls, tab order, access keys and the ways to close it.
#include "pelorin_driver.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using driver::Pelorin;

namespace {

struct ControlLayout {
    int id;
    const char* className;
    const wchar_t* text;          // nullptr for pictures
    int left, top, width, height; // dialog units
    DWORD style;                  // besides WS_CHILD and WS_VISIBLE
};

const ControlLayout kControls[] = {
    {IDOK, "Button", L"\u9000\u51FA(&X)", 270, 82, 50, 17, BS_DEFPUSHBUTTON | WS_TABSTOP},       // 退出
    {IDC_CALCULATE, "Button", L"\u8BA1\u7B97(&A)", 270, 38, 50, 17, BS_PUSHBUTTON | WS_TABSTOP}, // 计算
    {IDC_MD5_VALUE, "Edit", L"", 8, 47, 251, 12, ES_READONLY | ES_LOWERCASE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {IDC_FILE_NAME, "Edit", L"", 8, 15, 231, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {IDC_BROWSE, "Button", L"...", 242, 15, 17, 12, BS_PUSHBUTTON | WS_TABSTOP},
    // 文件名(支持文件拖放)
    {-1, "Button", L"\u6587\u4EF6\u540D(\u652F\u6301\u6587\u4EF6\u62D6\u653E)", 2, 2, 263, 32, BS_GROUPBOX},
    {-1, "Button", L"MD5 \u6821\u9A8C\u503C", 2, 35, 263, 32, BS_GROUPBOX}, // MD5 校验值
    {-1, "Static", nullptr, 268, 11, 11, 10, SS_BITMAP},
    {-1, "Static", nullptr, 282, 11, 11, 10, SS_BITMAP},
    {-1, "Static", nullptr, 308, 11, 11, 10, SS_BITMAP},
    {-1, "Static", nullptr, 295, 6, 11, 10, SS_BITMAP},
    {IDC_REFERENCE, "Edit", L"", 8, 80, 251, 12, ES_LOWERCASE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {-1, "Button", L"\u8BF7\u8F93\u5165\u4E00\u4E2A\u53C2\u7167\u503C", 2, 68, 263, 32,
     BS_GROUPBOX}, // 请输入一个参照值
    {IDC_COMPARE, "Button", L"\u6BD4\u8F83(&C)", 270, 60, 50, 17, BS_PUSHBUTTON | WS_TABSTOP}, // 比较
};

// Converts dialog units to pixels with a dialog of the same template, made here.
class DialogUnits {
public:
    DialogUnits()
        : module_(LoadLibraryExW(driver::PelorinPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)),
          dialog_(CreateDialogParamA(module_, MAKEINTRESOURCEA(IDD_MAIN), nullptr, Ignore, 0))
    {
    }
    ~DialogUnits()
    {
        if (dialog_)
            DestroyWindow(dialog_);
        if (module_)
            FreeLibrary(module_);
    }
    bool Ready() const { return dialog_ != nullptr; }
    HMODULE Module() const { return module_; }
    HWND Dialog() const { return dialog_; }
    RECT ToPixels(int left, int top, int width, int height) const
    {
        RECT rect = {left, top, left + width, top + height};
        MapDialogRect(dialog_, &rect);
        return rect;
    }

private:
    static INT_PTR CALLBACK Ignore(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
    HMODULE module_ = nullptr;
    HWND dialog_ = nullptr;
};

RECT ClientRectOf(HWND child, HWND dialog)
{
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

TEST(Layout, WindowCaptionStylesAndFont)
{
    Pelorin pelorin;
    ASSERT_TRUE(pelorin.Start(L""));
    HWND dialog = pelorin.Dialog();
    EXPECT_EQ(driver::WindowText(dialog), driver::kCaption);

    // The dialog manager adds WS_VISIBLE, WS_CLIPSIBLINGS and DS_3DLOOK itself.
    const DWORD style = static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE));
    EXPECT_EQ(style & ~static_cast<DWORD>(WS_VISIBLE | WS_CLIPSIBLINGS | DS_3DLOOK), 0x00CA0840u) << std::hex << style;
    EXPECT_EQ(style & WS_MAXIMIZEBOX, 0u);
    EXPECT_EQ(style & WS_THICKFRAME, 0u) << "not resizable";
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongA(dialog, GWL_EXSTYLE));
    EXPECT_EQ(exStyle & 0x00000218u, 0x00000218u) << std::hex << exStyle;
    EXPECT_EQ(exStyle & WS_EX_TOPMOST, static_cast<DWORD>(WS_EX_TOPMOST));
}

// Font handles do not cross processes; the template's font is read from a
// dialog made here from Pelorin.exe's own template, whose dialog units the live
// window's control positions are then checked against.
TEST(Layout, TemplateFont)
{
    DialogUnits units;
    ASSERT_TRUE(units.Ready());
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(units.Dialog(), WM_GETFONT, 0, 0));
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

TEST(Layout, ControlsInTemplateOrder)
{
    DialogUnits units;
    ASSERT_TRUE(units.Ready());
    Pelorin pelorin;
    ASSERT_TRUE(pelorin.Start(L""));
    // Unicode windows all: on Windows an ANSI edit control keeps its text in
    // code page 936 (checksum.h, on names). Wine's edit control keeps UTF-16
    // either way, so here only the kind shows.
    EXPECT_TRUE(IsWindowUnicode(pelorin.Dialog()));
    HWND child = GetWindow(pelorin.Dialog(), GW_CHILD);
    for (const ControlLayout& wanted : kControls) {
        ASSERT_NE(child, nullptr);
        const std::wstring what = wanted.text ? wanted.text : L"picture";
        EXPECT_TRUE(IsWindowUnicode(child)) << what;
        char className[32] = {};
        GetClassNameA(child, className, sizeof className);
        EXPECT_EQ(lstrcmpiA(className, wanted.className), 0) << what << ": " << className;
        EXPECT_EQ(GetDlgCtrlID(child), wanted.id) << what;
        // The dialog manager draws an edit control's border as a client edge.
        const bool isEdit = lstrcmpiA(wanted.className, "Edit") == 0;
        const DWORD style = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
        const DWORD expectedStyle =
            (isEdit ? wanted.style & ~static_cast<DWORD>(WS_BORDER) : wanted.style) | WS_CHILD | WS_VISIBLE;
        EXPECT_EQ(style, expectedStyle) << what << std::hex << " style " << style;
        if (isEdit) {
            EXPECT_NE(GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0) << what;
        }
        if (wanted.text) {
            EXPECT_EQ(driver::WindowText(child), wanted.text);
        }

        const RECT expected = units.ToPixels(wanted.left, wanted.top, wanted.width, wanted.height);
        const RECT actual = ClientRectOf(child, pelorin.Dialog());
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

// Whether the icon shows anywhere in the window's top left corner, every one
// of its opaque pixels as drawn here.
bool ShowsIconInCaptionCorner(HWND window, HICON icon, int size)
{
    const std::vector<COLORREF> onBlack = driver::DrawnIcon(icon, size, size, size, RGB(0, 0, 0));
    const std::vector<COLORREF> onWhite = driver::DrawnIcon(icon, size, size, size, RGB(255, 255, 255));
    if (onBlack.empty() || onBlack.size() != onWhite.size())
        return false;
    RECT rect;
    GetWindowRect(window, &rect);
    const int corner = 3 * size;
    const RECT area = {rect.left, rect.top, rect.left + corner, rect.top + corner};
    const std::vector<COLORREF> shown = driver::ScreenPixels(area);
    if (shown.empty())
        return false;
    for (int top = 0; top + size <= corner; ++top) {
        for (int left = 0; left + size <= corner; ++left) {
            bool all = true;
            for (int y = 0; y < size && all; ++y) {
                for (int x = 0; x < size && all; ++x) {
                    const std::size_t at = static_cast<std::size_t>(y * size + x);
                    const bool opaque = onBlack[at] == onWhite[at];
                    all = !opaque || shown[static_cast<std::size_t>((top + y) * corner + left + x)] == onBlack[at];
                }
            }
            if (all)
                return true;
        }
    }
    return false;
}

// The caption shows Pelorin's own icon at the small icon size. Wine answers no
// WM_GETICON from another process, so the icon is read off the screen.
TEST(Layout, CaptionShowsTheProgramsIcon)
{
    DialogUnits units;
    ASSERT_TRUE(units.Ready());
    const int size = GetSystemMetrics(SM_CXSMICON);
    HICON icon = static_cast<HICON>(LoadImageW(units.Module(), MAKEINTRESOURCEW(IDI_MAIN), IMAGE_ICON, size, size, 0));
    ASSERT_NE(icon, nullptr);
    Pelorin pelorin;
    ASSERT_TRUE(pelorin.Start(L""));
    driver::BringToFront(pelorin.Dialog());
    bool shows = false;
    // The caption is painted in its own time.
    for (DWORD waited = 0; !shows && waited < driver::kPatience; waited += 200) {
        shows = ShowsIconInCaptionCorner(pelorin.Dialog(), icon, size);
        if (!shows)
            Sleep(200);
    }
    EXPECT_TRUE(shows) << "the caption shows another icon, or none";
    DestroyIcon(icon);
    EXPECT_EQ(pelorin.Close(), 1u);
}

TEST(Layout, TabOrderAndEscape)
{
    Pelorin pelorin;
    ASSERT_TRUE(pelorin.Start(L""));
    driver::BringToFront(pelorin.Dialog());
    ASSERT_EQ(pelorin.FocusedWindow(), pelorin.Control(IDOK));
    for (int id : {IDC_CALCULATE, IDC_MD5_VALUE, IDC_FILE_NAME, IDC_BROWSE, IDC_REFERENCE, IDC_COMPARE, IDOK}) {
        driver::PressKey(VK_TAB);
        EXPECT_EQ(pelorin.FocusedWindow(), pelorin.Control(id)) << "tab to " << id;
    }
    driver::PressKey(VK_ESCAPE);
    EXPECT_EQ(pelorin.WaitForExit(1000), static_cast<DWORD>(STILL_ACTIVE)) << "Escape does nothing";
    driver::PressChord(VK_MENU, 'X');
    EXPECT_EQ(pelorin.WaitForExit(), 1u) << "Alt+X";
}

TEST(Layout, ExitButtonAndCloseBoxEndWithCodeOne)
{
    {
        Pelorin pelorin;
        ASSERT_TRUE(pelorin.Start(L""));
        pelorin.PostClick(IDOK);
        EXPECT_EQ(pelorin.WaitForExit(), 1u) << "Exit button";
    }
    {
        Pelorin pelorin;
        ASSERT_TRUE(pelorin.Start(L""));
        EXPECT_EQ(pelorin.Close(), 1u) << "close box";
    }
}

} // namespace
