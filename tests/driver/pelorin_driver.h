// Drives the real Pelorin.exe from outside, for what only its process shows:
// its window is found by caption, then read and worked with window messages
// that its own modal loop takes, as it takes the user's. Texts go in and out
// in UTF-16, as the system keeps names: an ANSI driver would hand over the
// code page 936 copy and hide what a name that code page lacks does.
//
// Pelorin takes no message while it reads a file, however long: each step
// waits for its answer, never giving up on a Pelorin that is reading. Each
// wait ends when its condition holds, or at once when it no longer can:
// Pelorin ended, or its window went away. None has a patience to outlast;
// CTest's timeout is the last resort.
#ifndef PELORIN_TESTS_PROGRAM_PELORIN_DRIVER_H
#define PELORIN_TESTS_PROGRAM_PELORIN_DRIVER_H

#include "resources/resource.h"

#include <windows.h>

#include <string>
#include <vector>

namespace driver {

const wchar_t kCaption[] = L"" PELORIN_CAPTION;
const int kMessageText = 0xFFFF; // a message box's text, as its control id

// The file-name box of a file-open dialog, nullptr in any other box: the
// control cmb13 (dlgs.h), which the Explorer-style dialog (Wine's, Windows
// XP's) has as its child. The Common Item Dialog that Windows Vista and later
// show in its place documents no control ids; it is searched all the way down
// (EnumChildWindows), and where no cmb13 is found the box is taken for no
// file-open dialog, which fails its case rather than waits.
HWND OpenDialogNameBox(HWND box);
// Writes a name into the file-open dialog's file-name box, from any process.
void SetOpenDialogName(HWND open, const std::wstring& name);

// The folder of the running program: the tests are built side by side.
std::wstring OwnFolder();
// Full path of Pelorin.exe, which the build puts one folder above the tests.
std::wstring PelorinPath();

std::string Utf8(const std::wstring& text);

class Pelorin {
public:
    Pelorin() = default;
    ~Pelorin();
    Pelorin(const Pelorin&) = delete;
    Pelorin& operator=(const Pelorin&) = delete;

    // Starts "<path>" tail and waits for the main window (AwaitWindow).
    bool Start(const std::wstring& tail, const std::wstring& path = PelorinPath());
    // Starts it and returns at once; false if it could not be started.
    bool Launch(const std::wstring& tail, const std::wstring& path = PelorinPath());
    // Waits for the main window, which shows once the digest is done, however
    // long that takes; false if the process ended first.
    bool AwaitWindow();
    // Whether the main window shows now.
    bool Shows() const;
    // Starts the whole command line as it stands, in `folder` if one is given.
    bool StartCommandLine(const std::wstring& commandLine, const std::wstring& folder = L"");
    // Takes the window of a Pelorin started elsewhere, which is left running,
    // once it shows. Its process is not this driver's to wait for: WaitForExit
    // and Close wait for its window to go, and answer STILL_ACTIVE.
    bool Attach();
    HWND Dialog() const { return dialog_; }
    HWND Control(int id) const { return GetDlgItem(dialog_, id); }

    std::wstring Text(int id) const;
    // The text once it reads `expected`, or as it read when the window went away.
    std::wstring AwaitText(int id, const std::wstring& expected) const;
    // Waits until the file-name field shows the name (in any case) and the
    // value field a value, however long the digest takes: the value, or
    // empty when the window went away first.
    std::wstring AwaitValue(const std::wstring& name) const;
    void SetText(int id, const std::wstring& text) const;
    // Presses a button and waits until its handler is done.
    void Click(int id) const;
    // Presses a button, as its own modal loop takes a click, and returns at once.
    void PostClick(int id) const;
    // A key pressed in the focused control, as the modal loop takes it from the
    // keyboard, once the dialog has given a control the focus.
    void PostKey(WORD key) const;
    void PressCloseBox() const;

    // A visible dialog box owned by the main window (message box, file-open
    // dialog); nullptr if the window went away first.
    HWND WaitForOwnedDialog() const;
    void WaitUntilOwnedDialogsAreGone() const;
    // Presses a button of an owned dialog box and waits until the box is gone.
    void Dismiss(HWND box, int button) const;
    // Presses the browse button and chooses the name in the real file-open dialog,
    // after going into `folder` in it if one is given; an empty name cancels.
    // False if the dialog never came.
    bool ChooseInOpenDialog(const std::wstring& name, const std::wstring& folder = L"") const;
    HWND FocusedWindow() const;

    // Whether the process started here has ended.
    bool Ended() const;
    // Whether the process started here is in a job that the system ends as
    // this process ends, however it ends.
    bool EndsWithThisProcess() const;
    // The exit code once the process has ended; STILL_ACTIVE for an attached
    // one once its window is gone, or at once when a box of the window's own is
    // up, which waits for an answer and keeps the process from ending.
    DWORD WaitForExit() const;
    // Closes the window with its close box; the exit code once it has ended.
    DWORD Close() const;

private:
    bool Create(const std::wstring& commandLine, const std::wstring& folder);

    HANDLE process_ = nullptr; // started by this driver, which ends it
    DWORD processId_ = 0;
    DWORD threadId_ = 0;
    HWND dialog_ = nullptr;
};

// What the texts read of a window that is not there, which no window of
// Pelorin's shows: a wait that ended on a window gone, or a control missing,
// never reads as an empty field.
const wchar_t kNoWindow[] = L"(no such window)";

// Text of a window, cross-process; kNoWindow when there is none.
std::wstring WindowText(HWND window);
// Text of a message box.
std::wstring MessageText(HWND box);

// The pixels of a screen area, row by row.
std::vector<COLORREF> ScreenPixels(const RECT& area);
// Whether the window shows painted on the screen, as a screenshot shows it:
// its pixels the same at two looks in a row, and more than the one colour of a
// window not painted yet.
bool LooksPainted(HWND window);
// Waits until it does; false if the window went away first.
bool WaitUntilPainted(HWND window);
// An icon drawn on a background into a width × height picture, at size × size,
// or at the system's icon size when size is 0.
std::vector<COLORREF> DrawnIcon(HICON icon, int width, int height, int size, COLORREF background);

} // namespace driver

#endif
