// The dialog's ways to a digest, its start and its ways to end, worked in this process.
#include "dialog_harness.h"
#include "support/digests.h"
#include "support/files.h"
#include "support/names.h"
#include "support/windows_system.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstdio>

#include <string>

using harness::Controls;
using harness::Dialog;
using harness::kInvalidName;
using harness::RunModal;
using test_support::OracleFileDigest;

namespace {

constexpr char kWindowFolder[] = "dialog-window";

class Window : public test_support::ScratchSuite<kWindowFolder> {
protected:
    // A file whose full name is exactly `length` long, as the program measures names.
    static std::wstring FileOfNameLength(std::size_t length, wchar_t fill)
    {
        return folder_->FileOfNameLength(length, fill,
                                         test_support::Bytes("named at length " + std::to_string(length)));
    }
};

TEST_F(Window, StartsEmptyWithTheFocusOnExitAndEnterEndsWithOne)
{
    EXPECT_EQ(RunModal(L"",
                       [](const Controls& dialog) {
                           for (int id : {IDC_FILE_NAME, IDC_MD5_VALUE, IDC_REFERENCE})
                               EXPECT_EQ(dialog.Text(id), L"") << id;
                           EXPECT_EQ(GetFocus(), dialog.Control(IDOK));
                           EXPECT_FALSE(IsWindowVisible(dialog.Window()));
                           EXPECT_TRUE(dialog.Key(VK_RETURN));
                       }),
              1);
}

TEST_F(Window, WaysToEnd)
{
    const struct {
        const char* what;
        void (*press)(const Controls&);
        INT_PTR result;
    } cases[] = {
        {"Enter", [](const Controls& dialog) { dialog.Key(VK_RETURN); }, 1},
        {"Enter in the name field",
         [](const Controls& dialog) {
             SetFocus(dialog.Control(IDC_FILE_NAME));
             dialog.Key(VK_RETURN);
         },
         1},
        {"Enter in the reference field, where a value was just pasted",
         [](const Controls& dialog) {
             SetFocus(dialog.Control(IDC_REFERENCE));
             dialog.Key(VK_RETURN);
         },
         1},
        {"Alt+X", [](const Controls& dialog) { dialog.AltKey(L'x'); }, 1},
        {"the Exit button", [](const Controls& dialog) { dialog.Press(IDOK); }, 1},
        {"the close box", [](const Controls& dialog) { SendMessageW(dialog.Window(), WM_SYSCOMMAND, SC_CLOSE, 0); }, 1},
        {"Escape does nothing", [](const Controls& dialog) { EXPECT_TRUE(dialog.Key(VK_ESCAPE)); },
         harness::kStillRunning},
        {"nor does the Cancel command", [](const Controls& dialog) { dialog.Press(IDCANCEL); }, harness::kStillRunning},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunModal(L"", c.press), c.result) << c.what;
}

// The command line's file is digested in WM_INITDIALOG: the window shows
// the name and its digest from the first.
TEST_F(Window, CommandLineFileDigestedBeforeTheWindowShows)
{
    const std::wstring plain = File(L"plain.txt", "plain text\r\n");
    const std::wstring name259 = FileOfNameLength(kFileNameSize - 1, L'N');
    const struct {
        std::wstring file;
        std::wstring value;
    } cases[] = {
        {plain, OracleFileDigest(plain)},
        {name259, OracleFileDigest(name259)},
        // Beside the file of its first 259 characters, a longer name is shown whole and refused.
        {name259 + L"X", kInvalidName},
        {name259 + std::wstring(32000, L'X'), kInvalidName},
        {folder_->Path(L"missing.txt"), kInvalidName},
        {folder_->WideFolder(), kInvalidName},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunModal(c.file,
                           [&c](const Controls& dialog) {
                               EXPECT_FALSE(IsWindowVisible(dialog.Window()));
                               EXPECT_EQ(dialog.Text(IDC_FILE_NAME), c.file);
                               EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), c.value) << c.file.substr(0, 80);
                               EXPECT_EQ(GetFocus(), dialog.Control(IDOK));
                               dialog.Press(IDOK);
                           }),
                  1);
    }
}

TEST_F(Window, TypedNameThenCalculate)
{
    const std::wstring name = File(L"typed.bin", std::string(70000, 't'));
    const std::wstring digest = OracleFileDigest(name);
    Dialog dialog;
    ASSERT_TRUE(dialog.Made());

    dialog.Press(IDC_CALCULATE);
    EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), kInvalidName) << "empty name";
    dialog.SetText(IDC_FILE_NAME, name);
    EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), L"") << "a new name clears the value";
    dialog.Press(IDC_CALCULATE);
    EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), digest);

    // Each edit clears the value, and nothing is computed until Calculate.
    dialog.SetText(IDC_FILE_NAME, name + L"X");
    EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), L"");
    EXPECT_TRUE(dialog.AltKey(L'a'));
    EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), kInvalidName) << "missing file";
    dialog.SetText(IDC_FILE_NAME, name);
    EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), L"");
    EXPECT_TRUE(dialog.AltKey(L'A'));
    EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), digest);
    // A notification other than a change leaves the value alone.
    SendMessageW(dialog.Window(), WM_COMMAND, MAKEWPARAM(IDC_FILE_NAME, EN_SETFOCUS),
                 reinterpret_cast<LPARAM>(dialog.Control(IDC_FILE_NAME)));
    EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), digest);

    // Quotes are part of a typed name.
    dialog.SetText(IDC_FILE_NAME, test_support::Quoted(name));
    dialog.Press(IDC_CALCULATE);
    EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), kInvalidName);
}

// The file-open dialog lists every file of its folder, whatever its name: its
// one filter, shown as "*.*", has no pattern to leave any out. Wine's dialog,
// like Windows XP's, lists the files in a list view inside its shell view;
// that of Windows Vista and later draws them in an item view of its own, with
// no list view to read: there the case skips, as Wine's own tests do.
TEST_F(Window, OpenDialogListsEveryFile)
{
    const std::wstring listed = folder_->Path(L"listed");
    CreateDirectoryW(listed.c_str(), nullptr);
    for (const wchar_t* name : {L"listed\\a.txt", L"listed\\b.dat", L"listed\\no-extension"})
        File(name, "listed");
    Dialog dialog;
    ASSERT_TRUE(dialog.Made());
    int count = -1;
    std::wstring filter;
    harness::g_answers.beforeChoosing = [&count, &filter](HWND box) {
        HWND view = FindWindowExW(FindWindowExW(box, nullptr, L"SHELLDLL_DefView", nullptr), nullptr, L"SysListView32",
                                  nullptr);
        count = view != nullptr ? static_cast<int>(SendMessageW(view, LVM_GETITEMCOUNT, 0, 0)) : -1;
        wchar_t shown[16] = {};
        GetDlgItemTextW(box, cmb1, shown, 16);
        filter = shown;
    };
    dialog.Browse(L"", listed);
    if (count == -1 && !test_support::UnderWine())
        GTEST_SKIP() << "this Windows's file-open dialog has no list view of its files to read";
    EXPECT_EQ(count, 3);
    EXPECT_EQ(filter, L"*.*");
}

// The file-open dialog as the program asks for it: with no places bar, as the
// record's older size asks (Windows 2000's and XP's dialog, and Wine's, show
// one for the newer size, and grow), and with its read-only box shown, as no
// OFN_HIDEREADONLY asks. The dialog of Windows Vista and later has neither
// control, and there the case skips.
TEST_F(Window, OpenDialogOfTheOlderRecordWithItsReadOnlyBox)
{
    Dialog dialog;
    ASSERT_TRUE(dialog.Made());
    bool shellView = false;
    bool placesBar = true;
    bool readOnlyBox = false;
    harness::g_answers.beforeChoosing = [&](HWND box) {
        shellView = FindWindowExW(box, nullptr, L"SHELLDLL_DefView", nullptr) != nullptr;
        placesBar = GetDlgItem(box, ctl1) != nullptr;
        readOnlyBox = IsWindowVisible(GetDlgItem(box, chx1)) != FALSE;
    };
    dialog.Browse(L"");
    if (!shellView && !test_support::UnderWine())
        GTEST_SKIP() << "this Windows's file-open dialog has no places bar or read-only box of the older dialog";
    EXPECT_FALSE(placesBar) << "a places bar: the dialog of the newer record's size";
    EXPECT_TRUE(readOnlyBox) << "the read-only box is hidden";
}

// The name field takes a pasted name whole, however long: a name of more than
// 259 characters is refused, never cut to the file its first 259 name.
TEST_F(Window, LongPastedNameIsShownWholeAndRefused)
{
    const std::wstring name259 = FileOfNameLength(kFileNameSize - 1, L'P');
    Dialog dialog;
    ASSERT_TRUE(dialog.Made());
    for (const std::wstring& pasted : {name259 + L"X", name259 + std::wstring(5000, L'X')}) {
        dialog.Paste(IDC_FILE_NAME, pasted);
        EXPECT_EQ(dialog.Text(IDC_FILE_NAME), pasted);
        dialog.Press(IDC_CALCULATE);
        EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), kInvalidName) << pasted.size() << " characters";
    }
}

TEST_F(Window, FileChosenInTheOpenDialog)
{
    const std::wstring chosen = File(L"chosen.dat", std::string(1025, 'c'));
    const std::wstring missing = folder_->Path(L"not-there.dat");
    const std::wstring name259 = FileOfNameLength(kFileNameSize - 1, L'B');
    Dialog dialog;
    ASSERT_TRUE(dialog.Made());
    const struct {
        std::wstring chosen;
        std::wstring value;
    } cases[] = {
        {chosen, OracleFileDigest(chosen)},
        {missing, kInvalidName}, // the dialog does not insist that the file exists
        {name259, OracleFileDigest(name259)},
    };
    for (const auto& c : cases) {
        dialog.Browse(c.chosen);
        EXPECT_EQ(dialog.Text(IDC_FILE_NAME), c.chosen);
        EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), c.value) << c.chosen;
    }
    ASSERT_EQ(harness::g_boxes.size(), 3u);
    EXPECT_TRUE(harness::g_boxes[0].openDialog);

    // Cancel changes nothing, and nor does a name longer than the dialog's
    // buffer, which it refuses. (Wine's own dialog overruns a buffer of its
    // own on a name much longer than 260 characters: one more is the case.)
    // Where the dialog goes down on it, taking this process with it, the
    // program's own test shows what the user meets (Program.NameLongerThanTheOpenDialogsBuffer).
    dialog.Browse(L"");
    const std::string goesDown = test_support::OpenDialogGoesDownOnALongName();
    if (goesDown.empty()) {
        const std::wstring stem = folder_->Path(L"");
        dialog.Browse(stem + std::wstring(static_cast<std::size_t>(kFileNameSize) - stem.size(),
                                          L'B')); // one more than its buffer holds
    } else {
        std::printf("todo: not typing a name longer than the buffer: %s\n", goesDown.c_str());
    }
    EXPECT_EQ(dialog.Text(IDC_FILE_NAME), name259);
    EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), OracleFileDigest(name259));
    EXPECT_EQ(harness::g_boxes.size(), goesDown.empty() ? 5u : 4u);
}

// The file-open dialog moves the process's current folder as the user walks
// through folders, even when cancelled; a relative name still means the
// folder Pelorin was started in. The dialog opens where it was last used,
// wherever another test left it, so the walk names the folder whole.
TEST_F(Window, RelativeNameMeansTheStartFolderAfterTheOpenDialog)
{
    const std::wstring top = File(L"a.txt", "a in the start folder");
    const std::wstring sub = folder_->Path(L"sub");
    CreateDirectoryW(sub.c_str(), nullptr);
    File(L"sub\\a.txt", "a in the subfolder");
    const std::wstring chosen = File(L"sub\\b.txt", "b in the subfolder");
    wchar_t before[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW(folder_->WideFolder().c_str()));
    {
        Dialog dialog(L"a.txt");
        ASSERT_TRUE(dialog.Made());
        EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), OracleFileDigest(top));

        dialog.Browse(L"", sub); // into the subfolder, then cancelled
        EXPECT_EQ(dialog.Text(IDC_FILE_NAME), L"a.txt");
        dialog.Press(IDC_CALCULATE);
        EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), OracleFileDigest(top));

        dialog.Browse(L"b.txt", sub); // a file chosen in the subfolder
        EXPECT_EQ(dialog.Text(IDC_FILE_NAME), chosen);
        EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), OracleFileDigest(chosen));
        dialog.SetText(IDC_FILE_NAME, L"a.txt");
        dialog.Press(IDC_CALCULATE);
        EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), OracleFileDigest(top));
    }
    SetCurrentDirectoryW(before);
}

} // namespace
