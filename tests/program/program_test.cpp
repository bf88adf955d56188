// The real Pelorin.exe, for what only its process shows: the command line as
// the system hands it over, the window that shows once its digest is done,
// the exit code, where the window opens, a name longer than the file-open
// dialog's buffer, and the caption's icon and the pictures on the screen.
#include "checksum/command_line.h"
#include "checksum/file_digest.h"
#include "checksum/name_road.h"
#include "checksum/texts.h"
#include "pelorin_driver.h"
#include "resources/resource.h"
#include "support/digests.h"
#include "support/files.h"
#include "support/names.h"
#include "support/shown_text.h"
#include "support/windows_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using driver::Pelorin;
using test_support::OracleFileDigest;
using test_support::Quoted;

namespace {

const std::wstring kInvalidName = test_support::Shown(PELORIN_TEXT_INVALID_FILE_NAME);
const std::wstring kChineseName = L"\u4E2D\u6587 \u6587\u4EF6.txt"; // 中文 文件.txt

constexpr char kProgramFolder[] = "program";
using Program = test_support::ScratchSuite<kProgramFolder>;

// A file of zeros, large enough that a window shown before its digest was
// done would be seen with the value field empty.
std::wstring LargeFile(const std::wstring& name)
{
    if (!test_support::WriteZeros(name, std::uintmax_t(64) << 20))
        ADD_FAILURE() << "could not make the large file";
    return name;
}

// Each tail as the system hands it to the program: the window shows the
// name and, from the first, the digest of the file it names.
TEST_F(Program, CommandLineTails)
{
    const std::wstring plain = File(L"plain.txt", "plain text\r\n");
    const std::wstring spaced = File(L"disk image.iso", std::string(5000, 'i'));
    const std::wstring joined = File(L"ab.txt", "a and b");
    const std::wstring chinese = File(kChineseName, "chinese");
    const std::wstring large = LargeFile(folder_->Path(L"large.bin"));
    const std::wstring name259 = folder_->FileOfNameLength(kFileNameSize - 1, L'N', test_support::Bytes("259"));
    const struct {
        std::wstring tail;
        std::wstring shown;    // in the file-name field
        std::wstring digestOf; // the file whose digest the value field shows; empty: the value shown
        std::wstring value;
    } cases[] = {
        {Quoted(plain), plain, plain, L""},
        {spaced, spaced, spaced, L""},
        {folder_->Path(L"a\"b.txt"), joined, joined, L""},
        {Quoted(chinese), chinese, chinese, L""},
        {large, large, large, L""},
        {name259, name259, name259, L""},
        // Longer names are shown whole and refused: cut, each would name the file of the first 259 characters.
        {name259 + std::wstring(10000 - (kFileNameSize - 1), L'X'),
         name259 + std::wstring(10000 - (kFileNameSize - 1), L'X'), L"", kInvalidName},
        {Quoted(plain) + L" " + Quoted(joined), plain + L" " + joined, L"", kInvalidName},
        {L"   ", L"", L"", L""},    // blanks after the program's name are skipped
        {L"\"\"\"", L"", L"", L""}, // only quotes: nothing to compute
    };
    for (const auto& c : cases) {
        Pelorin pelorin;
        // The window shows once the digest is done: on a busy machine, where
        // Pelorin gives up its time slice after each chunk, a read takes minutes.
        ASSERT_TRUE(pelorin.Start(c.tail)) << c.tail.substr(0, 80);
        EXPECT_EQ(pelorin.Text(IDC_FILE_NAME), c.shown) << c.tail.substr(0, 80);
        EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), c.digestOf.empty() ? c.value : OracleFileDigest(c.digestOf))
            << c.tail.substr(0, 80);
        EXPECT_EQ(pelorin.Close(), 1u);
    }
}

// Each name as the system hands the command line over, in UTF-16, shows its
// own file: a name beside the look-alike that the ANSI code page's best fit
// makes of it, names it has no form of, and a missing name beside its look-alike.
TEST_F(Program, CommandLineNamesCharacterForCharacter)
{
    struct Case {
        std::wstring name;
        std::wstring value;
    };
    std::vector<Case> cases;
    for (const auto& pair : test_support::LookAlikes()) {
        const std::string which = std::to_string(cases.size());
        const std::wstring name = File(pair.name, "the name " + which);
        File(pair.bestFit, "its look-alike " + which);
        cases.push_back({name, OracleFileDigest(name)});
    }
    for (const wchar_t* outside : {L"\U0001F3B5.txt", L"\uD55C\uAD6D.txt"}) { // an emoji, Hangul
        const std::wstring name = File(outside, "outside");
        cases.push_back({name, OracleFileDigest(name)});
    }
    File(L"x-y.txt", "the look-alike of a missing name");
    cases.push_back({folder_->Path(L"x\u00ADy.txt"), kInvalidName});
    for (const auto& c : cases) {
        Pelorin pelorin;
        ASSERT_TRUE(pelorin.Start(Quoted(c.name)));
        EXPECT_EQ(pelorin.Text(IDC_FILE_NAME), c.name);
        EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), c.value) << "case " << (&c - cases.data());
        EXPECT_EQ(pelorin.Close(), 1u);
    }
}

// The tail is cut from the whole command line by the program itself.
TEST_F(Program, WholeCommandLines)
{
    const std::wstring plain = File(L"plain.txt", "plain");
    const std::wstring chinese = File(kChineseName, "chinese");
    // 工具: a folder whose name is bytes from 0x80 up in code page 936, holding a copy of the program.
    const std::wstring tools = folder_->Path(L"\u5DE5\u5177");
    CreateDirectoryW(tools.c_str(), nullptr);
    const std::wstring copy = tools + L"\\Pelorin.exe";
    ASSERT_TRUE(CopyFileW(driver::PelorinPath().c_str(), copy.c_str(), FALSE));
    // Unquoted, the program's name ends at its first blank, where Windows hands
    // the line over as it was given: the copy by its short (8.3) name where its
    // own holds a blank, as a user folder's may.
    std::wstring unquoted = copy;
    wchar_t shortName[MAX_PATH] = {};
    const DWORD shortLength = GetShortPathNameW(copy.c_str(), shortName, MAX_PATH);
    if (unquoted.find(L' ') != std::wstring::npos && shortLength > 0 && shortLength < MAX_PATH)
        unquoted = shortName;
    if (unquoted.find(L' ') != std::wstring::npos)
        GTEST_SKIP() << "the scratch folder's name holds a blank and has no short name: no unquoted command line "
                        "names the program";
    const std::wstring program = Quoted(driver::PelorinPath());
    const struct {
        std::wstring commandLine;
        std::wstring folder;   // the working folder, if not the test's own
        std::wstring shown;    // in the file-name field
        std::wstring digestOf; // the file whose digest the value field shows; empty: none
    } cases[] = {
        {unquoted + L" " + plain, L"", plain, plain},
        {Quoted(copy) + L" " + plain, L"", plain, plain},
        {program + L" " + kChineseName, folder_->WideFolder(), kChineseName, chinese},
        {program + L" plain.txt", folder_->WideFolder(), L"plain.txt", plain},
        {program + plain, L"", plain, plain},
        {program + Quoted(plain), L"", plain, plain},
        {program + L"\t\x01\x1F \t" + plain, L"", plain, plain},
        {program + L" \t", L"", L"", L""},
    };
    for (const auto& c : cases) {
        Pelorin pelorin;
        ASSERT_TRUE(pelorin.StartCommandLine(c.commandLine, c.folder)) << c.commandLine;
        EXPECT_EQ(pelorin.Text(IDC_FILE_NAME), c.shown) << c.commandLine;
        EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), c.digestOf.empty() ? L"" : OracleFileDigest(c.digestOf))
            << c.commandLine;
        EXPECT_EQ(pelorin.Close(), 1u);
    }
}

// Each way to end the process ends it with exit code 1, through its own modal loop.
TEST_F(Program, ExitCodeThroughExitEnterAndTheCloseBox)
{
    const struct {
        const char* what;
        void (*press)(const Pelorin&);
    } cases[] = {
        {"Exit", [](const Pelorin& pelorin) { pelorin.PostClick(IDOK); }},
        {"Enter", [](const Pelorin& pelorin) { pelorin.PostKey(VK_RETURN); }},
        {"the close box", [](const Pelorin& pelorin) { pelorin.PressCloseBox(); }},
    };
    for (const auto& c : cases) {
        Pelorin pelorin;
        ASSERT_TRUE(pelorin.Start(L"")) << c.what;
        c.press(pelorin);
        EXPECT_EQ(pelorin.WaitForExit(), 1u) << c.what;
    }
}

// A name one character longer than the file-open dialog's buffer, typed into
// it: the dialog refuses it, and Pelorin goes on showing what it showed. Where
// the dialog is known to go down on it (OpenDialogGoesDownOnALongName), Pelorin
// goes down with it, as a user there meets it: the process ends on the access
// violation, and the case fails once it no longer does.
TEST_F(Program, NameLongerThanTheOpenDialogsBuffer)
{
    const std::wstring shown = File(L"shown.txt", "shown");
    const std::wstring stem = folder_->Path(L"");
    Pelorin pelorin;
    ASSERT_TRUE(pelorin.Start(Quoted(shown)));
    ASSERT_TRUE(
        pelorin.ChooseInOpenDialog(stem + std::wstring(static_cast<std::size_t>(kFileNameSize) - stem.size(), L'B')));
    const std::string goesDown = test_support::OpenDialogGoesDownOnALongName();
    if (!goesDown.empty()) {
        EXPECT_EQ(pelorin.WaitForExit(), static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION))
            << "todo: " << goesDown << ": no longer, so that mark goes";
        return;
    }
    EXPECT_EQ(pelorin.Text(IDC_FILE_NAME), shown);
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), OracleFileDigest(shown));
    EXPECT_EQ(pelorin.Close(), 1u);
}

// The texts read right, and names go by the system's code page for
// non-Unicode programs, whichever it is: every case of this program also runs
// under a locale whose code page is 1252, where only the UTF-16 interface
// keeps the Chinese texts from showing as question marks.
TEST_F(Program, TextsAndNamesInTheSystemsCodePage)
{
    const bool chinese = GetACP() == 936;
    // 150 Chinese characters in three folders: 300 bytes in code page 936, too
    // long there, but well under 259 UTF-16 units, as a name goes that the
    // system's code page lacks.
    std::wstring longName = folder_->WideFolder();
    for (const wchar_t character : {L'\u6587', L'\u4EF6', L'\u540D'}) {
        longName += L"\\" + std::wstring(50, character);
        CreateDirectoryW(longName.c_str(), nullptr);
    }
    longName = File(longName.substr(folder_->WideFolder().size() + 1) + L"\\a.txt", "chinese");
    // A name both code pages hold, at another byte in each (and in the OEM code page).
    const std::wstring accented = File(L"caf\u00E9.txt", "accented");

    Pelorin pelorin;
    const std::wstring missing = L"Z:\\pelorin-missing\\\u6587\u4EF6.txt"; // 文件.txt
    ASSERT_TRUE(pelorin.Start(missing));
    EXPECT_EQ(pelorin.Text(IDC_FILE_NAME), missing);
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), kInvalidName);
    EXPECT_EQ(driver::WindowText(pelorin.Dialog()), driver::kCaption);
    EXPECT_EQ(pelorin.Text(IDC_CALCULATE), L"\u8BA1\u7B97(&A)"); // 计算(&A)
    // Two Chinese texts that would both read as question marks compare as themselves.
    for (const auto& [reference, message] :
         {std::make_pair(kInvalidName, PELORIN_TEXT_VALUES_MATCH),
          std::make_pair(std::wstring(L"\u4E2D\u6587"), PELORIN_TEXT_VALUES_DIFFER)}) {
        pelorin.SetText(IDC_REFERENCE, reference);
        pelorin.PostClick(IDC_COMPARE);
        HWND box = pelorin.WaitForOwnedDialog();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(driver::MessageText(box), test_support::Shown(message));
        pelorin.Dismiss(box, IDOK);
    }
    for (const auto& [name, value] : {std::make_pair(longName, chinese ? kInvalidName : OracleFileDigest(longName)),
                                      std::make_pair(accented, OracleFileDigest(accented))}) {
        pelorin.SetText(IDC_FILE_NAME, name);
        pelorin.Click(IDC_CALCULATE);
        EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), value) << name.size() << " characters";
    }
    EXPECT_EQ(pelorin.Close(), 1u);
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

// The window opens centred on the work area of its monitor, as the user
// first sees it, and above ordinary windows.
TEST_F(Program, OpensCentredAndOnTop)
{
    Pelorin pelorin;
    ASSERT_TRUE(pelorin.Start(L""));
    RECT window;
    ASSERT_TRUE(GetWindowRect(pelorin.Dialog(), &window));
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(pelorin.Dialog(), MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT& work = monitor.rcWork;
    // Centred to the pixel, as halving an odd difference leaves it.
    EXPECT_LE(std::abs((window.left - work.left) - (work.right - window.right)), 1) << window.left;
    EXPECT_LE(std::abs((window.top - work.top) - (work.bottom - window.bottom)), 1) << window.top;
    EXPECT_NE(GetWindowLongW(pelorin.Dialog(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(pelorin.Close(), 1u);
}

// The pictures as the window draws them, left to right: each a square framed
// in one colour, but the third, filled with it.
std::vector<std::string> PicturesAsDrawn(HWND window)
{
    std::vector<std::pair<LONG, std::string>> found;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[16] = {};
        GetClassNameW(child, className, 16);
        if (lstrcmpiW(className, L"Static") != 0 || (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_BITMAP)
            continue;
        RECT area;
        GetWindowRect(child, &area);
        const std::vector<COLORREF> shown = driver::ScreenPixels(area);
        const LONG width = area.right - area.left;
        if (shown.empty() || width < 8)
            return {};
        const COLORREF corner = shown[0];
        const COLORREF centre = shown[static_cast<std::size_t>((area.bottom - area.top) / 2 * width + width / 2)];
        found.emplace_back(area.left, centre == corner ? "filled" : "framed");
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> kinds(found.size());
    std::transform(found.begin(), found.end(), kinds.begin(), [](const auto& picture) { return picture.second; });
    return kinds;
}

// The caption shows Pelorin's own icon at the small icon size, and the
// pictures show as they should. Wine answers no WM_GETICON from another
// process, so the icon is read off the screen.
TEST_F(Program, CaptionIconAndPicturesAsDrawn)
{
    HMODULE module = LoadLibraryExW(driver::PelorinPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    const int size = GetSystemMetrics(SM_CXSMICON);
    HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(IDI_MAIN), IMAGE_ICON, size, size, 0));
    ASSERT_NE(icon, nullptr);
    Pelorin pelorin;
    ASSERT_TRUE(pelorin.Start(L""));
    // The caption is painted in its own time, with the rest of the window: once
    // the window looks painted and settled, the icon shows, or never will. No
    // other test's window is on the display meanwhile (RESOURCE_LOCK display).
    const bool painted = driver::WaitUntilPainted(pelorin.Dialog());
    EXPECT_TRUE(painted) << "the window went away before it was painted";
    EXPECT_TRUE(painted && ShowsIconInCaptionCorner(pelorin.Dialog(), icon, size)) << "no icon in the caption";
    EXPECT_EQ(PicturesAsDrawn(pelorin.Dialog()), (std::vector<std::string>{"framed", "framed", "filled", "framed"}));
    DestroyIcon(icon);
    FreeLibrary(module);
    EXPECT_EQ(pelorin.Close(), 1u);
}

} // namespace
