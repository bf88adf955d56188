// Pelorin's dialog in the test's own process, as Wine's own tests work a
// window: made from the program's own template with its own dialog procedure,
// g_hInstance and g_szCmdLineFile set first as WinMain sets them, and worked
// through direct, synchronous calls. It shows only where a case draws it, and
// nothing here needs the keyboard focus. The boxes the dialog opens modally
// (the message box, the file-open dialog) are read and answered from a hook on
// this thread as they come up; they are real windows on the screen, so these
// tests take the display in turn with the real program's
// (tests/dialog/CMakeLists.txt).
#ifndef PELORIN_TESTS_DIALOG_DIALOG_HARNESS_H
#define PELORIN_TESTS_DIALOG_DIALOG_HARNESS_H

#include "checksum/command_line.h"
#include "checksum/name_road.h"
#include "checksum/texts.h"
#include "dialog/main_dialog.h"
#include "driver/pelorin_driver.h" // what the system's boxes are made of, as the driver reads them
#include "resources/resource.h"
#include "support/shown_text.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace harness {

const INT_PTR kStillRunning = 99; // RunModal's answer when the steps left the dialog running

// The program's texts as the dialog shows them.
inline const std::wstring kMatch = test_support::Shown(PELORIN_TEXT_VALUES_MATCH);
inline const std::wstring kDiffer = test_support::Shown(PELORIN_TEXT_VALUES_DIFFER);
inline const std::wstring kInvalidName = test_support::Shown(PELORIN_TEXT_INVALID_FILE_NAME);
inline const std::wstring kReadFailed = test_support::Shown(PELORIN_TEXT_READ_FAILED);

// A box that came up over the dialog, as it showed.
struct Box {
    HWND window;
    bool openDialog; // the file-open dialog, else a message box
    std::wstring caption;
    std::wstring text;        // a message box's text
    HICON icon;               // a message box's icon
    std::vector<int> buttons; // a message box's push buttons, in order
};

// How the boxes that come up are answered.
struct Answers {
    std::wstring folder;                      // the file-open dialog goes into this folder first, if given,
    std::wstring name;                        // then chooses this name, or is cancelled when it is empty
    std::function<void()> whileUp;            // done while the box is up, before it is answered
    std::function<void(HWND)> beforeChoosing; // done with the file-open dialog once it is in its folder
};

inline HWND g_dialog = nullptr; // the dialog under test
inline Answers g_answers;
inline std::vector<Box> g_boxes; // each box that came up, in order
// The texts of boxes that a box raised and no step asked for, such as an
// error that the file-open dialog raises itself: each is cancelled, so that
// none waits for an answer that never comes, and fails its test.
inline std::vector<std::wstring> g_unexpected;

inline BOOL CALLBACK ReadChild(HWND child, LPARAM lParam)
{
    Box& box = *reinterpret_cast<Box*>(lParam);
    wchar_t className[32] = {};
    GetClassNameW(child, className, 32);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (lstrcmpiW(className, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON)
        box.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    const LONG kind = style & BS_TYPEMASK;
    if (lstrcmpiW(className, L"Button") == 0 && (style & WS_VISIBLE) != 0 &&
        (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON))
        box.buttons.push_back(GetDlgCtrlID(child));
    return TRUE;
}

inline Box ReadBox(HWND window)
{
    Box box = {window, driver::OpenDialogNameBox(window) != nullptr, L"", L"", nullptr, {}};
    std::vector<wchar_t> text(1024);
    GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    box.caption = text.data();
    if (!box.openDialog) {
        text.assign(text.size(), L'\0');
        GetDlgItemTextW(window, driver::kMessageText, text.data(), static_cast<int>(text.size()));
        box.text = text.data();
        EnumChildWindows(window, ReadChild, reinterpret_cast<LPARAM>(&box));
    }
    return box;
}

// Posted to the file-open dialog once it is up (and after its walk into a folder), this chooses the name.
inline const UINT kChooseName = RegisterWindowMessageW(L"PelorinTestChooseName");

inline void ChooseName(HWND box)
{
    if (g_answers.beforeChoosing)
        g_answers.beforeChoosing(box);
    if (g_answers.name.empty()) {
        PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    driver::SetOpenDialogName(box, g_answers.name);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

inline void Answer(const Box& box)
{
    if (!box.openDialog) {
        PostMessageW(box.window, WM_COMMAND, IDOK, 0);
        return;
    }
    if (!g_answers.folder.empty()) {
        // OK on a folder's name goes into it, as the user walks through
        // folders; the dialog stays, and takes the name once that is done.
        driver::SetOpenDialogName(box.window, g_answers.folder);
        PostMessageW(box.window, WM_COMMAND, IDOK, 0);
    }
    PostMessageW(box.window, kChooseName, 0, 0);
}

// The file-open dialog's own loop takes the message to choose the name, in
// its turn once the dialog is ready; the dialog itself never sees it.
inline LRESULT CALLBACK WatchMessages(int code, WPARAM wParam, LPARAM lParam)
{
    MSG* message = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && message->message == kChooseName) {
        message->message = WM_NULL;
        ChooseName(message->hwnd);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The dialog is the first dialog made without an owner. A box owned by it
// comes up: it is read, then answered by messages that its own modal loop
// takes once it is ready.
inline LRESULT CALLBACK WatchBoxes(int code, WPARAM wParam, LPARAM lParam)
{
    HWND window = reinterpret_cast<HWND>(wParam);
    wchar_t className[8] = {};
    if (code == HCBT_CREATEWND && g_dialog == nullptr &&
        reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs->hwndParent == nullptr &&
        GetClassNameW(window, className, 8) > 0 && lstrcmpW(className, L"#32770") == 0)
        g_dialog = window;
    if (code != HCBT_ACTIVATE || g_dialog == nullptr)
        return CallNextHookEx(nullptr, code, wParam, lParam);
    HWND owner = GetWindow(window, GW_OWNER);
    const auto seen = [](HWND box) {
        return std::any_of(g_boxes.begin(), g_boxes.end(), [box](const Box& each) { return each.window == box; });
    };
    // A box may be activated more than once (a busy desktop moves the focus about): it is answered once.
    if (owner == g_dialog && !seen(window)) {
        g_boxes.push_back(ReadBox(window));
        if (!g_boxes.back().openDialog && GetDlgItem(window, driver::kMessageText) == nullptr) {
            // Neither of the boxes the dialog raises: cancelled, not mistaken for one and left waiting.
            g_unexpected.push_back(L"no message box nor file-open dialog: " + g_boxes.back().caption);
            PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
            return CallNextHookEx(nullptr, code, wParam, lParam);
        }
        if (g_answers.whileUp)
            g_answers.whileUp();
        Answer(g_boxes.back());
    } else if (owner != nullptr && owner != g_dialog && seen(owner) && !seen(window)) {
        const Box box = ReadBox(window);
        g_unexpected.push_back(box.caption + L": " + box.text);
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// As WinMain sets them before the dialog exists.
inline void SetUpAsWinMain(const std::wstring& commandLineFile)
{
    g_dialog = nullptr;
    std::fill(std::begin(g_szCmdLineFile), std::end(g_szCmdLineFile), u'\0');
    std::copy(commandLineFile.begin(), commandLineFile.end(), g_szCmdLineFile);
    g_hInstance = GetModuleHandleW(nullptr);
    g_answers = {};
    g_boxes.clear();
    g_unexpected.clear();
}

class BoxWatch {
public:
    BoxWatch()
        : hook_(SetWindowsHookExW(WH_CBT, WatchBoxes, nullptr, GetCurrentThreadId())),
          messageHook_(SetWindowsHookExW(WH_GETMESSAGE, WatchMessages, nullptr, GetCurrentThreadId()))
    {
    }
    ~BoxWatch()
    {
        UnhookWindowsHookEx(messageHook_);
        UnhookWindowsHookEx(hook_);
        g_dialog = nullptr;
        for (const std::wstring& box : g_unexpected)
            ADD_FAILURE() << "a box no step asked for came up: " << std::string(box.begin(), box.end());
    }
    BoxWatch(const BoxWatch&) = delete;
    BoxWatch& operator=(const BoxWatch&) = delete;
    bool Watching() const { return hook_ != nullptr && messageHook_ != nullptr; }

private:
    HHOOK hook_;
    HHOOK messageHook_;
};

// The dialog's controls, worked as the user and the system work them.
class Controls {
public:
    explicit Controls(HWND window) : window_(window) {}
    HWND Window() const { return window_; }
    HWND Control(int id) const { return GetDlgItem(window_, id); }

    std::wstring Text(int id) const
    {
        std::vector<wchar_t> text(kLongestNameSize + 1);
        GetDlgItemTextW(window_, id, text.data(), static_cast<int>(text.size()));
        return text.data();
    }
    // As the user's typing or a paste replaces a field's text: the field tells the dialog.
    void SetText(int id, const std::wstring& text) const { SetDlgItemTextW(window_, id, text.c_str()); }
    // Pastes over a field's whole text, as a paste replaces the selection
    // with the clipboard's text, the field's limit and case applied. (Not
    // through the clipboard itself, which every program on the desktop shares
    // with the tests that run beside these.)
    void Paste(int id, const std::wstring& text) const
    {
        SendMessageW(Control(id), EM_SETSEL, 0, -1);
        SendMessageW(Control(id), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // Types the text into a field, a character at a time, at its end.
    void Type(int id, const std::wstring& text) const
    {
        SendMessageW(Control(id), EM_SETSEL, 0x7FFFFFFF, 0x7FFFFFFF);
        for (wchar_t c : text)
            SendMessageW(Control(id), WM_CHAR, c, 1);
    }
    // As a button tells its dialog that it was pressed.
    void Press(int id) const
    {
        SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Control(id)));
    }
    // A key pressed in the focused control, through the dialog manager: whether it took it.
    bool Key(WPARAM key) const
    {
        MSG message = {GetFocus(), WM_KEYDOWN, key, 0, 0, {0, 0}};
        return IsDialogMessageW(window_, &message) != FALSE;
    }
    // Alt and a letter.
    bool AltKey(wchar_t letter) const
    {
        MSG message = {GetFocus(), WM_SYSCHAR, letter, 1 << 29, 0, {0, 0}};
        return IsDialogMessageW(window_, &message) != FALSE;
    }
    // Presses the browse button and chooses the name in the file-open dialog,
    // after going into the folder in it if one is given; an empty name cancels it.
    void Browse(const std::wstring& name, const std::wstring& folder = L"") const
    {
        g_answers.folder = folder;
        g_answers.name = name;
        Press(IDC_BROWSE);
        g_answers = {};
    }
    // Presses Compare: the message box, as it showed (its text empty when none came).
    Box Compare() const
    {
        const std::size_t before = g_boxes.size();
        Press(IDC_COMPARE);
        return g_boxes.size() == before + 1 ? g_boxes.back() : Box{nullptr, false, L"", L"", nullptr, {}};
    }
    // Drops the files on the window, as the shell does: a drop handle that the
    // dialog must free. Whether it was freed.
    bool Drop(const std::vector<std::wstring>& names) const;

protected:
    HWND window_;
};

// The dialog, modeless and hidden, started with the command-line file given.
class Dialog : public Controls {
public:
    explicit Dialog(const std::wstring& commandLineFile = L"") : Controls(nullptr)
    {
        SetUpAsWinMain(commandLineFile);
        window_ = CreateDialogParamW(g_hInstance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDialogProc, 0);
    }
    ~Dialog()
    {
        if (window_ != nullptr)
            DestroyWindow(window_);
        // What the boxes and EndDialog left posted goes with the dialog.
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {}
    }
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    bool Made() const { return window_ != nullptr && window_ == g_dialog && watch_.Watching(); }

private:
    BoxWatch watch_; // made before the dialog, ended after it
};

// The shell's drop handle for the files: the names in UTF-16, each ended, and
// an empty one after the last.
inline HDROP MakeDrop(const std::vector<std::wstring>& names)
{
    std::wstring list;
    for (const std::wstring& name : names)
        list += name + L'\0';
    list += L'\0';
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    if (memory == nullptr)
        return nullptr;
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::memcpy(header + 1, list.data(), list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

inline bool Controls::Drop(const std::vector<std::wstring>& names) const
{
    HDROP drop = MakeDrop(names);
    if (drop == nullptr)
        return false;
    SendMessageW(window_, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    // DragFinish frees the handle; one left is freed here, so a failing test leaks nothing.
    const bool freed = GlobalSize(drop) == 0;
    if (!freed)
        GlobalFree(drop);
    return freed;
}

inline std::function<void(const Controls&)> g_steps;
const UINT kDoSteps = WM_APP + 1;
const UINT kEndIfRunning = WM_APP + 2;

// Posted before the dialog exists, these come first in its modal loop.
inline LRESULT CALLBACK StepsProc(HWND helper, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kDoSteps) {
        g_steps(Controls(g_dialog));
        PostMessageW(helper, kEndIfRunning, 0, 0);
        return 0;
    }
    if (message == kEndIfRunning) {
        EndDialog(g_dialog, kStillRunning);
        return 0;
    }
    return DefWindowProcW(helper, message, wParam, lParam);
}

// Runs the dialog modally, exactly as WinMain does, and does the steps on it
// once WM_INITDIALOG is done and before it first shows (it shows only once its
// message queue runs empty). What DialogBoxParamW returns, which WinMain
// makes the exit code, or kStillRunning when the steps left the dialog running.
inline INT_PTR RunModal(const std::wstring& commandLineFile, const std::function<void(const Controls&)>& steps)
{
    SetUpAsWinMain(commandLineFile);
    WNDCLASSW steppingClass = {};
    steppingClass.lpfnWndProc = StepsProc;
    steppingClass.hInstance = g_hInstance;
    steppingClass.lpszClassName = L"PelorinTestSteps";
    RegisterClassW(&steppingClass); // once; later calls find it there
    HWND helper =
        CreateWindowExW(0, L"PelorinTestSteps", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, g_hInstance, nullptr);
    if (helper == nullptr)
        return -1;
    g_steps = steps;
    PostMessageW(helper, kDoSteps, 0, 0);
    INT_PTR result = -1;
    {
        BoxWatch watch;
        result = DialogBoxParamW(g_hInstance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDialogProc, 0);
    }
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {}
    DestroyWindow(helper);
    g_steps = nullptr;
    return result;
}

} // namespace harness

#endif
