// The dialog made from its template, against the template as the program's
// resources hold it: caption, styles, font, icons, controls, tab order and
// access keys.
#include "dialog_harness.h"
#include "support/files.h"
#include "support/windows_system.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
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

// Text beyond 255 characters is cut off. The buffer starts zeroed, so a window without text gives
// an empty string.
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
    // the ANSI code page (checksum/name_road.h).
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
    // LoadIconW hands out the same shared handle each time for one icon resource of a module, so
    // comparing handles is enough to tell that it is the same icon.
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

// Checks the order in two ways: by asking the dialog manager for the next tab stop, and by
// pressing Tab and looking where the focus went. The list ends with IDOK, where the walk began, so
// the step from the last control back to the first is covered too.
TEST(Layout, TabOrderFromExitRoundToExit)
{
    Dialog dialog;
    ASSERT_TRUE(dialog.Made());
    ASSERT_EQ(GetFocus(), dialog.Control(IDOK)) << "the focus at start";
    HWND next = dialog.Control(IDOK);
    for (int id : {IDC_CALCULATE, IDC_MD5_VALUE, IDC_FILE_NAME, IDC_BROWSE, IDC_REFERENCE, IDC_COMPARE, IDOK}) {
        // The answer is the starting point of the next step, so the list has to name each tab stop
        // without a gap.
        next = GetNextDlgTabItem(dialog.Window(), next, FALSE);
        EXPECT_EQ(next, dialog.Control(id)) << "the tab stop after, toward " << id;
        EXPECT_TRUE(dialog.Key(VK_TAB));
        EXPECT_EQ(GetFocus(), dialog.Control(id)) << "Tab to " << id;
    }
}

} // namespace

// What the window draws, against the picture kept beside this test
// (drawn.bmp, a 24-bit BMP in the test program's resources): the client area
// with sample.txt's digest shown. A font may draw a glyph a pixel aside, so a
// pixel counts as different only where neither picture has a colour like the
// other's within a pixel of it; and another release of the font's rasterizer
// may drop a lone pixel of a glyph (one, from Debian 12's Wine to Debian 13's),
// so a few may differ: far fewer than a picture swapped for another makes
// (144) or a button moved (750). The picture is Wine's drawing, with its
// fonts and colours, which Windows draws otherwise: there the case skips. On
// a failure the window as drawn and the difference (in red) are written beside
// the test's report; a change meant to change the look copies the first over
// drawn.bmp.
namespace picture {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels; // rows from the top
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y * width + x); }
    COLORREF At(int x, int y) const { return pixels[Index(x, y)]; }
};

Picture Kept()
{
    Picture kept;
    HRSRC found = FindResourceW(nullptr, L"PELORIN_TEST_DRAWN", reinterpret_cast<LPCWSTR>(RT_BITMAP));
    const auto* info =
        found == nullptr ? nullptr : static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(nullptr, found)));
    if (info == nullptr || info->biBitCount != 24 || info->biCompression != BI_RGB || info->biHeight <= 0)
        return kept;
    kept.width = info->biWidth;
    kept.height = info->biHeight;
    const auto* bits = reinterpret_cast<const BYTE*>(info) + info->biSize;
    const int stride = (kept.width * 3 + 3) & ~3;
    for (int y = 0; y < kept.height; ++y) {
        const BYTE* row = bits + static_cast<std::ptrdiff_t>(kept.height - 1 - y) * stride;
        for (int x = 0; x < kept.width; ++x, row += 3)
            kept.pixels.push_back(RGB(row[2], row[1], row[0]));
    }
    return kept;
}

Picture Drawn(HWND window)
{
    Picture drawn;
    RECT client;
    GetClientRect(window, &client);
    drawn.width = client.right;
    drawn.height = client.bottom;
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), drawn.width, -drawn.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC source = GetDC(window);
    HDC memory = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr) {
        HGDIOBJ before = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, drawn.width, drawn.height, source, 0, 0, SRCCOPY);
        GdiFlush();
        const auto* quads = static_cast<const RGBQUAD*>(bits);
        for (int i = 0; i < drawn.width * drawn.height; ++i)
            drawn.pixels.push_back(RGB(quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue));
        SelectObject(memory, before);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(window, source);
    return drawn;
}

bool Alike(COLORREF a, COLORREF b)
{
    const int kClose = 64; // of 255 in each channel: the shades a font's smoothing gives a glyph's edge
    return std::abs(GetRValue(a) - GetRValue(b)) <= kClose && std::abs(GetGValue(a) - GetGValue(b)) <= kClose &&
           std::abs(GetBValue(a) - GetBValue(b)) <= kClose;
}

// Whether one picture has a colour like the other's at (x, y) within a pixel of it.
bool HasNear(const Picture& picture, int x, int y, COLORREF colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx;
            const int ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < picture.width && ny < picture.height && Alike(picture.At(nx, ny), colour))
                return true;
        }
    return false;
}

// The drawn picture, paled, with each pixel that differs (above) in red.
Picture Difference(const Picture& kept, const Picture& drawn, std::size_t* differing)
{
    Picture difference = drawn;
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x) {
            const COLORREF shown = drawn.At(x, y);
            const bool matches = HasNear(kept, x, y, shown) && HasNear(drawn, x, y, kept.At(x, y));
            difference.pixels[drawn.Index(x, y)] =
                matches ? RGB(128 + GetRValue(shown) / 2, 128 + GetGValue(shown) / 2, 128 + GetBValue(shown) / 2)
                        : RGB(255, 0, 0);
            *differing += matches ? 0 : 1;
        }
    return difference;
}

void Write(const Picture& picture, const std::filesystem::path& path)
{
    const int stride = (picture.width * 3 + 3) & ~3;
    const DWORD size = static_cast<DWORD>(stride) * static_cast<DWORD>(picture.height);
    const DWORD headers = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    BITMAPFILEHEADER file = {0x4D42, headers + size, 0, 0, headers};
    BITMAPINFOHEADER info = {sizeof info, picture.width, picture.height, 1, 24, BI_RGB, size, 0, 0, 0, 0};
    std::vector<BYTE> bits(size);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            BYTE* at = &bits[static_cast<std::size_t>((picture.height - 1 - y) * stride + 3 * x)];
            const COLORREF colour = picture.At(x, y);
            at[0] = GetBValue(colour);
            at[1] = GetGValue(colour);
            at[2] = GetRValue(colour);
        }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(reinterpret_cast<const char*>(bits.data()), static_cast<std::streamsize>(bits.size()));
    EXPECT_TRUE(out.good()) << "could not write " << path.string();
}

// Where a failing comparison writes a picture of that name: beside the run's
// GoogleTest report (GTEST_OUTPUT=xml:PATH), named after it, else in the temporary folder.
std::filesystem::path ReportPath(const std::string& name)
{
    const char* output = std::getenv("GTEST_OUTPUT");
    if (output == nullptr || std::strncmp(output, "xml:", 4) != 0)
        return test_support::TemporaryFolder() / name;
    const std::filesystem::path report(output + 4);
    return report.parent_path() / (report.stem().string() + "-" + name);
}

} // namespace picture

TEST(Layout, DrawnAsTheKeptPicture)
{
    if (!test_support::UnderWine())
        GTEST_SKIP() << "the kept picture is Wine's drawing, with its fonts and colours";
    test_support::ScratchFolder folder("drawn");
    (void)folder.File("sample.txt", test_support::Bytes("The quick brown fox jumps over the lazy dog"));
    wchar_t before[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW(folder.WideFolder().c_str()));
    Dialog dialog(L"sample.txt");
    SetCurrentDirectoryW(before);
    ASSERT_TRUE(dialog.Made());
    ASSERT_EQ(dialog.Text(IDC_MD5_VALUE), L"9e107d9d372bb6826bd81d3542a419d6");
    ShowWindow(dialog.Window(), SW_SHOWNOACTIVATE);
    UpdateWindow(dialog.Window());
    const picture::Picture kept = picture::Kept();
    const picture::Picture drawn = picture::Drawn(dialog.Window());
    ShowWindow(dialog.Window(), SW_HIDE);
    if (kept.width == drawn.width && kept.height == drawn.height) {
        std::size_t differing = 0;
        const picture::Picture difference = picture::Difference(kept, drawn, &differing);
        const std::size_t kFontsMayDiffer = 16;
        if (differing <= kFontsMayDiffer)
            return;
        const std::filesystem::path unlike = picture::ReportPath("drawn-difference.bmp");
        picture::Write(difference, unlike);
        ADD_FAILURE() << differing << " pixels of the window unlike the kept picture's, in red in " << unlike.string();
    } else {
        ADD_FAILURE() << "the window draws " << drawn.width << "x" << drawn.height << " pixels, the kept picture "
                      << kept.width << "x" << kept.height;
    }
    const std::filesystem::path asDrawn = picture::ReportPath("drawn.bmp");
    picture::Write(drawn, asDrawn);
    std::cout << "the window as drawn: " << asDrawn.string() << "\n";
}
