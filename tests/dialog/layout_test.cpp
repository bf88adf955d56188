// The dialog made from its template, against the template as the program's
// resources hold it: caption, styles, font, icons, controls, tab order and
// access keys.
#include "dialog_harness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using harness::Dialog;

namespace {

// The dialog template as the program's resources hold it (DLGTEMPLATEEX and
// its DLGITEMTEMPLATEEX items, as Microsoft documents them), read here so
// that the tests hold no copy of what resources/pelorin.rc says.
struct TemplateControl {
    int id;
    std::wstring className; // a predefined class by its name
    std::wstring text;      // empty for a picture, which names its bitmap
    bool picture;
    RECT area; // dialog units: left, top, right, bottom
    DWORD style;
};
struct Template {
    DWORD style = 0;
    DWORD exStyle = 0;
    std::wstring caption;
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    std::wstring typeface;
    std::vector<TemplateControl> controls;
};

class TemplateReader {
public:
    explicit TemplateReader(const BYTE* at) : at_(at) {}
    template <typename T>
    T Take()
    {
        T value;
        std::memcpy(&value, at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    // A string, an ordinal (0xFFFF, then its number) or nothing (0).
    std::wstring TakeText(WORD* ordinal = nullptr)
    {
        const WORD first = Take<WORD>();
        if (first == 0xFFFF) {
            const WORD number = Take<WORD>();
            if (ordinal != nullptr)
                *ordinal = number;
            return L"";
        }
        std::wstring text;
        for (WORD unit = first; unit != 0; unit = Take<WORD>())
            text += static_cast<wchar_t>(unit);
        return text;
    }
    void AlignTo(std::uintptr_t boundary, const BYTE* base)
    {
        while ((static_cast<std::uintptr_t>(at_ - base)) % boundary != 0)
            ++at_;
    }
    void Skip(std::size_t count) { at_ += count; }

private:
    const BYTE* at_;
};

std::wstring PredefinedClass(WORD ordinal)
{
    switch (ordinal) {
    case 0x80:
        return L"Button";
    case 0x81:
        return L"Edit";
    case 0x82:
        return L"Static";
    default:
        return L"#" + std::to_wstring(ordinal);
    }
}

Template ReadTemplate()
{
    Template result;
    const LPCWSTR dialogType = MAKEINTRESOURCEW(5); // RT_DIALOG, as a UTF-16 name
    HRSRC found = FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MAIN), dialogType);
    const BYTE* base = found ? static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found))) : nullptr;
    if (base == nullptr) {
        ADD_FAILURE() << "no dialog template " << IDD_MAIN;
        return result;
    }
    TemplateReader reader(base);
    const WORD version = reader.Take<WORD>();
    const WORD signature = reader.Take<WORD>();
    EXPECT_EQ(version, 1);
    EXPECT_EQ(signature, 0xFFFF) << "an extended template";
    reader.Take<DWORD>(); // help id
    result.exStyle = reader.Take<DWORD>();
    result.style = reader.Take<DWORD>();
    const WORD count = reader.Take<WORD>();
    reader.Skip(4 * sizeof(short)); // where, and how large
    reader.TakeText();              // menu
    reader.TakeText();              // window class
    result.caption = reader.TakeText();
    if (result.style & DS_SETFONT) {
        result.pointSize = reader.Take<WORD>();
        result.weight = reader.Take<WORD>();
        result.italic = reader.Take<BYTE>();
        reader.Take<BYTE>(); // character set
        result.typeface = reader.TakeText();
    }
    for (WORD i = 0; i < count; ++i) {
        reader.AlignTo(4, base);
        TemplateControl control = {};
        reader.Take<DWORD>(); // help id
        reader.Take<DWORD>(); // extended style
        control.style = reader.Take<DWORD>();
        const short left = reader.Take<short>();
        const short top = reader.Take<short>();
        const short width = reader.Take<short>();
        const short height = reader.Take<short>();
        control.area = {left, top, left + width, top + height};
        control.id = static_cast<int>(reader.Take<DWORD>());
        WORD classOrdinal = 0;
        control.className = reader.TakeText(&classOrdinal);
        if (control.className.empty())
            control.className = PredefinedClass(classOrdinal);
        WORD bitmap = 0;
        control.text = reader.TakeText(&bitmap);
        control.picture = bitmap != 0;
        reader.Skip(reader.Take<WORD>()); // creation data
        result.controls.push_back(control);
    }
    return result;
}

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
    const Template wanted = ReadTemplate();
    EXPECT_EQ(wanted.caption, driver::kCaption) << "the caption the driver finds the window by";
    EXPECT_EQ(TextOf(dialog.Window()), wanted.caption);
    // The dialog manager adds WS_CLIPSIBLINGS and DS_3DLOOK itself.
    const DWORD style = static_cast<DWORD>(GetWindowLongW(dialog.Window(), GWL_STYLE));
    EXPECT_EQ(style & ~static_cast<DWORD>(WS_VISIBLE | WS_CLIPSIBLINGS | DS_3DLOOK), wanted.style) << std::hex << style;
    EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0u) << "neither maximised nor resized";
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(dialog.Window(), GWL_EXSTYLE));
    EXPECT_EQ(exStyle & wanted.exStyle, wanted.exStyle) << std::hex << exStyle;
    EXPECT_EQ(exStyle & WS_EX_TOPMOST, static_cast<DWORD>(WS_EX_TOPMOST)) << "above ordinary windows";
    // Unicode windows all: on Windows an ANSI edit control keeps its text in
    // the ANSI code page (checksum.h, on names).
    EXPECT_TRUE(IsWindowUnicode(dialog.Window()));

    HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog.Window(), WM_GETFONT, 0, 0));
    LOGFONTW logFont = {};
    ASSERT_NE(GetObjectW(font, sizeof logFont, &logFont), 0);
    EXPECT_EQ(std::wstring(logFont.lfFaceName), wanted.typeface);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(-logFont.lfHeight, MulDiv(wanted.pointSize, GetDeviceCaps(screen, LOGPIXELSY), 72));
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(logFont.lfWeight, wanted.weight);
    EXPECT_EQ(logFont.lfItalic, wanted.italic);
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
    const Template wanted = ReadTemplate();
    ASSERT_FALSE(wanted.controls.empty());
    HWND child = GetWindow(dialog.Window(), GW_CHILD);
    for (const TemplateControl& control : wanted.controls) {
        ASSERT_NE(child, nullptr);
        const std::wstring what = control.picture ? L"picture" : control.text;
        EXPECT_TRUE(IsWindowUnicode(child)) << what;
        wchar_t className[32] = {};
        GetClassNameW(child, className, 32);
        EXPECT_EQ(lstrcmpiW(className, control.className.c_str()), 0) << what << ": " << className;
        EXPECT_EQ(GetDlgCtrlID(child), control.id) << what;
        // The dialog manager draws an edit control's border as a client edge.
        const bool isEdit = lstrcmpiW(control.className.c_str(), L"Edit") == 0;
        const DWORD style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
        const DWORD expectedStyle = isEdit ? control.style & ~static_cast<DWORD>(WS_BORDER) : control.style;
        EXPECT_EQ(style, expectedStyle) << what << std::hex << " style " << style;
        if (isEdit) {
            EXPECT_NE(GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0) << what;
        }
        if (!control.picture) {
            EXPECT_EQ(TextOf(child), control.text);
        }
        // The dialog manager converts a control's position and its size each
        // on its own, which may differ by a pixel from its whole rectangle's.
        RECT units = {control.area.left, control.area.top, control.area.right - control.area.left,
                      control.area.bottom - control.area.top};
        MapDialogRect(dialog.Window(), &units);
        const RECT expected = {units.left, units.top, units.left + units.right, units.top + units.bottom};
        RECT actual;
        GetWindowRect(child, &actual);
        MapWindowPoints(nullptr, dialog.Window(), reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, expected.left) << what;
        EXPECT_EQ(actual.top, expected.top) << what;
        if (!control.picture) {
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

// What a user meets, read from the window rather than from the template: the
// computed value takes neither typing nor a paste, where the reference field
// takes both; a click at the centre of each control a user works (its buttons
// and fields) reaches that control, and no two of them overlap.
TEST(Layout, TheValueTakesNoInputAndEachControlItsOwnClick)
{
    Dialog dialog;
    ASSERT_TRUE(dialog.Made());
    const std::wstring typed = L"0123";
    const std::wstring pasted = L"d41d8cd98f00b204e9800998ecf8427e";
    for (int id : {IDC_MD5_VALUE, IDC_REFERENCE})
        dialog.Type(id, typed);
    EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), L"");
    EXPECT_EQ(dialog.Text(IDC_REFERENCE), typed);
    // A paste as the user's Ctrl+V makes it, from the clipboard, emptied again after.
    ASSERT_TRUE(OpenClipboard(dialog.Window()));
    EmptyClipboard();
    const std::size_t size = (pasted.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    ASSERT_NE(memory, nullptr);
    std::memcpy(GlobalLock(memory), pasted.c_str(), size);
    GlobalUnlock(memory);
    EXPECT_NE(SetClipboardData(CF_UNICODETEXT, memory), nullptr);
    CloseClipboard();
    for (int id : {IDC_MD5_VALUE, IDC_REFERENCE}) {
        SendMessageW(dialog.Control(id), EM_SETSEL, 0, -1);
        SendMessageW(dialog.Control(id), WM_PASTE, 0, 0);
    }
    ASSERT_TRUE(OpenClipboard(dialog.Window()));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), L"");
    EXPECT_EQ(dialog.Text(IDC_REFERENCE), pasted);

    std::vector<std::pair<HWND, RECT>> worked;
    for (HWND child = GetWindow(dialog.Window(), GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if ((GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP) == 0)
            continue;
        RECT area;
        GetWindowRect(child, &area);
        MapWindowPoints(nullptr, dialog.Window(), reinterpret_cast<POINT*>(&area), 2);
        worked.emplace_back(child, area);
    }
    EXPECT_EQ(worked.size(), 7u) << "four buttons and three fields";
    for (std::size_t i = 0; i < worked.size(); ++i) {
        const RECT& area = worked[i].second;
        const POINT centre = {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
        EXPECT_EQ(ChildWindowFromPointEx(dialog.Window(), centre, CWP_ALL), worked[i].first)
            << "control " << GetDlgCtrlID(worked[i].first);
        for (std::size_t j = i + 1; j < worked.size(); ++j) {
            RECT both;
            EXPECT_FALSE(IntersectRect(&both, &area, &worked[j].second))
                << "controls " << GetDlgCtrlID(worked[i].first) << " and " << GetDlgCtrlID(worked[j].first);
        }
    }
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
