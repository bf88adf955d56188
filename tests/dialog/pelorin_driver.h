// Starts the real Pelorin.exe and drives it from outside, as a user would:
// its window is found by caption, read and written with window messages,
// and typed into with real keystrokes.
#ifndef PELORIN_TESTS_DIALOG_PELORIN_DRIVER_H
#define PELORIN_TESTS_DIALOG_PELORIN_DRIVER_H

#include <windows.h>

#include <string>
#include <vector>

namespace driver {

const char kCaption[] = "Pelorin - Brennick Software Inc.";
const DWORD kPatience = 30000; // milliseconds before a step counts as hung

// Full path of Pelorin.exe, which the build puts one folder above the tests.
std::string PelorinPath();

// MD5 of a file's bytes from the system's cryptographic provider: the oracle.
std::string OracleFileDigest(const std::string& name);

class Pelorin {
public:
    Pelorin() = default;
    ~Pelorin();
    Pelorin(const Pelorin&) = delete;
    Pelorin& operator=(const Pelorin&) = delete;

    // Starts "<path>" tail and waits for the main window; false if none appears.
    bool Start(const std::string& tail, const std::string& path = PelorinPath(), DWORD patience = kPatience);
    // Starts the whole command line as it stands, in `folder` if one is given.
    bool StartCommandLine(const std::string& commandLine, const std::string& folder = "", DWORD patience = kPatience);
    HWND Dialog() const { return dialog_; }
    HWND Control(int id) const { return GetDlgItem(dialog_, id); }
    DWORD ThreadId() const { return info_.dwThreadId; }

    std::string Text(int id) const;
    // The text once it reads `expected`, or as it reads when patience runs out:
    // keystrokes reach the window in their own time, later on a busy machine.
    std::string AwaitText(int id, const std::string& expected, DWORD patience = kPatience) const;
    void SetText(int id, const std::string& text) const;
    // Presses a button whose handler returns at once.
    void Click(int id) const;
    // Presses a button whose handler opens a modal window.
    void PostClick(int id) const;
    // Pastes through the clipboard into a field.
    void Paste(int id, const std::string& text) const;

    // A visible dialog box owned by the main window (message box, file-open dialog).
    HWND WaitForOwnedDialog(DWORD milliseconds = kPatience) const;
    bool WaitUntilOwnedDialogsAreGone(DWORD milliseconds = kPatience) const;
    // Presses the browse button and chooses the name in the real file-open dialog,
    // whose file-name box is the combo box 0x47C, after going into `folder` in it
    // if one is given; an empty name cancels. False if the dialog never came or went.
    bool ChooseInOpenDialog(const std::string& name, const std::string& folder = "") const;
    // Waits for a message box, presses its OK button and returns its text.
    std::string AnswerMessageBox() const;
    HWND FocusedWindow() const;
    // Presses Tab until the control has the focus; false if it never gets it.
    bool TabTo(int id) const;

    // The exit code once the process has ended, STILL_ACTIVE if it has not.
    DWORD WaitForExit(DWORD milliseconds = kPatience) const;
    // Closes the window with its close box; the exit code.
    DWORD Close() const;
    HANDLE Process() const { return info_.hProcess; }

private:
    PROCESS_INFORMATION info_ = {};
    HWND dialog_ = nullptr;
};

// Real keystrokes to the foreground window.
void BringToFront(HWND window);
void PressKey(WORD key);
void PressChord(WORD modifier, WORD key);
void TypeText(const std::string& text);

inline std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Text of a window (cross-process), in the ANSI code page.
std::string WindowText(HWND window);

} // namespace driver

#endif
