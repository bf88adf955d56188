/*
 * Operates the program from another process and reads back what it shows. Start, StartCommandLine
 * or Attach comes first: each ends in WaitForMainWindow, which stores the window, process id and
 * thread id that the other methods rely on. Most actions are messages sent with a time limit, but
 * those that open or close a modal box are posted and followed by polling for the box. The
 * keyboard functions go through the system's input instead and reach whichever window is in front.
 * OracleFileDigest works out a file's MD5 through CryptoAPI, apart from the program.
 */
#include "pelorin_driver.h"

#include "resources/resource.h"

#include <wincrypt.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace driver {

namespace {

const int kFileNameCombo = 0x47C; // the file-open dialog's file-name box
const int kMessageText = 0xFFFF;  // a message box's text

// The visible dialog box of the process (any process when 0) that `owner`
// owns or, when owner is nullptr, Pelorin's main window, known by its caption.
HWND FindDialog(DWORD processId, HWND owner)
{
    HWND window = nullptr;
    // Each search resumes after the window found last, so a window rejected below does not end the
    // search.
    while ((window = FindWindowExW(nullptr, window, L"#32770", owner ? nullptr : kCaption)) != nullptr) {
        DWORD windowProcessId = 0;
        GetWindowThreadProcessId(window, &windowProcessId);
        // Message boxes, the file-open dialog and the main window share one class; the owner tells
        // them apart. With a null owner only an unowned window matches.
        if ((processId == 0 || windowProcessId == processId) && IsWindowVisible(window) &&
            GetWindow(window, GW_OWNER) == owner)
            return window;
    }
    return nullptr;
}

// Returns 0 when the target hangs or the time runs out, which a caller cannot tell from an answer
// of 0.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD patience = kPatience)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, patience, &result);
    return static_cast<LRESULT>(result);
}

// The event goes to the window with the keyboard focus, not to a chosen one, so the target has to
// be brought to the front first.
void SendKey(WORD key, bool up)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
}

// The pixels of an area of a device context, row by row, as colour values.
std::vector<COLORREF> Pixels(HDC source, int left, int top, int width, int height)
{
    // Copies the area into a bitmap whose memory can be read directly. The result is empty if that
    // bitmap cannot be made.
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<COLORREF> pixels;
    if (bitmap != nullptr) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, source, left, top, SRCCOPY);
        // GDI may still hold the copy in its batch; the bits may be read only once it has been
        // carried out.
        GdiFlush();
        const DWORD* row = static_cast<const DWORD*>(bits);
        // COLORREF has red in its lowest byte, so the pixel 0x00112233 becomes 0x00332211. At 32
        // bits a pixel the rows have no padding, and one index can run through them all.
        for (int i = 0; i < width * height; ++i) // 0x00RRGGBB
            pixels.push_back(RGB((row[i] >> 16) & 0xFF, (row[i] >> 8) & 0xFF, row[i] & 0xFF));
        // A bitmap cannot be deleted while it is selected into a device context.
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    return pixels;
}

// Lets the target process the keystrokes before the test looks again.
void Settle()
{
    Sleep(150);
}

} // namespace

std::wstring OwnFolder()
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self);
    folder.erase(folder.find_last_of(L'\\'));
    return folder;
}

// The program is expected one folder above the test's own: a test in C:\build\tests looks for
// C:\build\Pelorin.exe.
std::wstring PelorinPath()
{
    wchar_t full[MAX_PATH] = {};
    GetFullPathNameW((OwnFolder() + L"\\..\\Pelorin.exe").c_str(), MAX_PATH, full, nullptr);
    return full;
}

std::wstring OracleFileDigest(const std::wstring& name)
{
    // Stays as it is if a step before the digest fails, and cannot be mistaken for a digest of hex
    // digits.
    std::wstring result = L"oracle failed";
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    if (file != INVALID_HANDLE_VALUE &&
        CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT) &&
        CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) {
        static BYTE chunk[1 << 16];
        DWORD n = 0;
        while (ReadFile(file, chunk, sizeof chunk, &n, nullptr) && n > 0)
            CryptHashData(hash, chunk, n, 0);
        BYTE digest[16];
        DWORD length = sizeof digest;
        if (CryptGetHashParam(hash, HP_HASHVAL, digest, &length, 0)) {
            static const wchar_t kDigits[] = L"0123456789abcdef";
            result.clear();
            for (BYTE byte : digest) {
                // The high half comes first, so the byte 0x0A gives "0a".
                result += kDigits[byte >> 4];
                result += kDigits[byte & 15];
            }
        }
    }
    // The handles start out as 0, so this cleanup fits a failure at each step above. The hash goes
    // before the provider it was made from.
    if (hash)
        CryptDestroyHash(hash);
    if (provider)
        CryptReleaseContext(provider, 0);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return result;
}

// The length -1 makes the size include the terminator: one Chinese character of three UTF-8 bytes
// gives 4. If the conversion fails, the one zero byte in the buffer makes an empty string.
std::string Utf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::vector<char> utf8(static_cast<std::size_t>(size > 0 ? size : 1));
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), size, nullptr, nullptr);
    return utf8.data();
}

HWND FindPelorinWindow()
{
    return FindDialog(0, nullptr);
}

// Ends a process that this object started and that still runs. An attached program has no process
// handle here and is left running.
Pelorin::~Pelorin()
{
    if (process_ == nullptr)
        return;
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_, 99);
        // TerminateProcess only starts the ending, so wait for it; otherwise the program could
        // still hold its files open.
        WaitForSingleObject(process_, kPatience);
    }
    CloseHandle(process_);
}

// The path is quoted here, but the tail is appended as given, so the caller quotes its arguments
// where they need it.
bool Pelorin::Start(const std::wstring& tail, const std::wstring& path, DWORD patience)
{
    std::wstring commandLine = Quoted(path);
    if (!tail.empty())
        commandLine += L" " + tail;
    return StartCommandLine(commandLine, L"", patience);
}

bool Pelorin::StartCommandLine(const std::wstring& commandLine, const std::wstring& folder, DWORD patience)
{
    // CreateProcessW may write to its command line, so it gets a copy that can be changed.
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    // With a null folder the program inherits the test's current directory.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info))
        return false;
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    processId_ = info.dwProcessId;
    return WaitForMainWindow(patience);
}

bool Pelorin::Attach(DWORD patience)
{
    return WaitForMainWindow(patience);
}

// Started here, the window of that process; attached, any Pelorin's.
bool Pelorin::WaitForMainWindow(DWORD patience)
{
    // Unsigned subtraction keeps the elapsed time right when the tick count wraps: from 0xFFFFFFF0
    // to 0x10 is 32 ms.
    const DWORD start = GetTickCount();
    do {
        dialog_ = FindDialog(processId_, nullptr);
        if (dialog_ != nullptr) {
            // Also stores the id of the window's process, so that after attaching, later searches
            // are confined to that process.
            threadId_ = GetWindowThreadProcessId(dialog_, &processId_);
            return true;
        }
        // For a started process the wait on its handle is also the pause between searches, and it
        // notices at once when the process ends.
        if (process_ == nullptr)
            Sleep(50);
        else if (WaitForSingleObject(process_, 20) == WAIT_OBJECT_0)
            return false; // ended without a window
    } while (GetTickCount() - start < patience);
    return false;
}

std::wstring WindowText(HWND window)
{
    // The longest name a field can be given.
    std::vector<wchar_t> text(32768);
    // GetWindowTextW does not fetch the text of a control in another process, but WM_GETTEXT does.
    // If no answer comes, the zeroed buffer gives an empty string.
    Send(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    return text.data();
}

std::wstring MessageText(HWND box)
{
    return WindowText(GetDlgItem(box, kMessageText));
}

std::wstring Pelorin::Text(int id) const
{
    return WindowText(Control(id));
}

// Returns the last text read even when it never became the expected one, so the caller's
// comparison can show what was there.
std::wstring Pelorin::AwaitText(int id, const std::wstring& expected, DWORD patience) const
{
    const DWORD started = GetTickCount();
    std::wstring text = Text(id);
    while (text != expected && GetTickCount() - started < patience) {
        Sleep(50);
        text = Text(id);
    }
    return text;
}

void Pelorin::SetText(int id, const std::wstring& text) const
{
    Send(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void Pelorin::SetTextInCodePage(int id, const std::string& text) const
{
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, kPatience,
                        &ignored);
}

// Returns once the button's handler has finished. A button that opens a modal box would hold this
// up until the box is closed, so use PostClick there.
void Pelorin::Click(int id) const
{
    // A digest of a large file takes its time.
    Send(Control(id), BM_CLICK, 0, 0, 10 * kPatience);
}

void Pelorin::PostClick(int id) const
{
    PostMessageW(Control(id), BM_CLICK, 0, 0);
}

bool Pelorin::Paste(int id, const std::wstring& text) const
{
    // The clipboard's data needs an owner window: opened for none, the clipboard
    // takes no data on Windows (OpenClipboard), though Wine's does.
    HWND owner = CreateWindowExW(0, L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (owner == nullptr || !OpenClipboard(owner)) {
        if (owner != nullptr)
            DestroyWindow(owner);
        return false;
    }
    // The clipboard format needs the terminator as well: "abc" takes (3 + 1) * 2 = 8 bytes.
    const std::size_t size = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(memory), text.c_str(), size);
    GlobalUnlock(memory);
    // Makes the helper window the clipboard's owner. This has to come before the data is placed.
    EmptyClipboard();
    // Refused, the memory stays this process's: a failed step fails its test.
    const bool placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    // The program opens the clipboard itself to paste, so it must be closed here first.
    CloseClipboard();
    if (placed) {
        // Selects the whole field, so that the pasted text replaces the old one.
        Send(Control(id), EM_SETSEL, 0, -1);
        Send(Control(id), WM_PASTE, 0, 0);
    }
    DestroyWindow(owner);
    return placed;
}

HWND Pelorin::WaitForOwnedDialog(DWORD milliseconds) const
{
    const DWORD start = GetTickCount();
    do {
        HWND box = FindDialog(processId_, dialog_);
        if (box != nullptr)
            return box;
        Sleep(20);
    } while (GetTickCount() - start < milliseconds);
    return nullptr;
}

bool Pelorin::WaitUntilOwnedDialogsAreGone(DWORD milliseconds) const
{
    const DWORD start = GetTickCount();
    do {
        if (FindDialog(processId_, dialog_) == nullptr)
            return true;
        Sleep(20);
    } while (GetTickCount() - start < milliseconds);
    return false;
}

// True only when no dialog owned by the main window is left, so a button whose answer brings up a
// further box gives false.
bool Pelorin::Dismiss(HWND box, int button) const
{
    PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
    return WaitUntilOwnedDialogsAreGone();
}

bool Pelorin::ChooseInOpenDialog(const std::wstring& name, const std::wstring& folder) const
{
    // Posted because a sent click would not return while the file-open dialog is up.
    PostClick(IDC_BROWSE);
    HWND open = WaitForOwnedDialog();
    if (open == nullptr)
        return false;
    HWND fileName = GetDlgItem(open, kFileNameCombo);
    if (!folder.empty()) {
        // OK on a folder's name goes into it; the dialog stays.
        Send(fileName, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
        // Sent, not posted, so that the dialog has handled the folder before the name is put in
        // the same box.
        Send(open, WM_COMMAND, IDOK, 0);
    }
    // An empty name means cancelling the dialog.
    if (name.empty())
        return Dismiss(open, IDCANCEL);
    Send(fileName, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    return Dismiss(open, IDOK);
}

std::wstring Pelorin::AnswerMessageBox() const
{
    HWND box = WaitForOwnedDialog();
    if (box == nullptr)
        return L"no message box";
    // The text must be read before the box is dismissed, as the window is gone afterwards. The
    // failure sentences take the place of the text, so they show up in a test's comparison.
    std::wstring text = MessageText(box);
    if (!Dismiss(box, IDOK))
        return L"message box stays open";
    return text;
}

// GetFocus knows only the calling thread's own windows; this asks about the program's thread
// instead.
HWND Pelorin::FocusedWindow() const
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(threadId_, &info);
    return info.hwndFocus;
}

// Presses nothing if the focus is already there, and gives up after 16 presses, so a control that
// Tab cannot reach does not loop forever.
bool Pelorin::TabTo(int id) const
{
    for (int i = 0; i < 16 && FocusedWindow() != Control(id); ++i)
        PressKey(VK_TAB);
    return FocusedWindow() == Control(id);
}

// STILL_ACTIVE comes back both when the time runs out and when the program was only attached to,
// since then there is no handle to wait on.
DWORD Pelorin::WaitForExit(DWORD milliseconds) const
{
    DWORD code = STILL_ACTIVE;
    if (process_ != nullptr && WaitForSingleObject(process_, milliseconds) == WAIT_OBJECT_0)
        GetExitCodeProcess(process_, &code);
    return code;
}

DWORD Pelorin::Close(DWORD milliseconds) const
{
    PostMessageW(dialog_, WM_SYSCOMMAND, SC_CLOSE, 0);
    return WaitForExit(milliseconds);
}

std::vector<COLORREF> ScreenPixels(const RECT& area)
{
    HDC screen = GetDC(nullptr);
    std::vector<COLORREF> pixels = Pixels(screen, area.left, area.top, area.right - area.left, area.bottom - area.top);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// Counts as painted once two captures 50 ms apart are equal and show more than one colour. A
// window that is still a blank area stays the same too, so equality alone would not do.
bool WaitUntilPainted(HWND window, DWORD patience)
{
    const DWORD start = GetTickCount();
    std::vector<COLORREF> before;
    while (GetTickCount() - start < patience) {
        RECT area = {};
        GetWindowRect(window, &area);
        std::vector<COLORREF> now = ScreenPixels(area);
        const bool settled = !now.empty() && now == before;
        if (settled && std::find_if(now.begin(), now.end(), [&](COLORREF c) { return c != now[0]; }) != now.end())
            return true;
        before = std::move(now);
        Sleep(50);
    }
    return false;
}

std::vector<COLORREF> DrawnIcon(HICON icon, int width, int height, int size, COLORREF background)
{
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HBRUSH brush = CreateSolidBrush(background);
    RECT all = {0, 0, width, height};
    // The background shows through the icon's transparent parts, so it needs a known colour before
    // the icon is drawn.
    FillRect(memory, &all, brush);
    // A size of 0 draws the icon at the system's default icon size.
    DrawIconEx(memory, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL | (size == 0 ? DI_DEFAULTSIZE : 0));
    std::vector<COLORREF> pixels = Pixels(memory, 0, 0, width, height);
    SelectObject(memory, old);
    DeleteObject(brush);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

void BringToFront(HWND window)
{
    SetForegroundWindow(window);
    Settle();
}

void PressKey(WORD key)
{
    SendKey(key, false);
    SendKey(key, true);
    Settle();
}

// The modifier goes down first and comes up last, so that it is held for the whole press of the
// key.
void PressChord(WORD modifier, WORD key)
{
    SendKey(modifier, false);
    SendKey(key, false);
    SendKey(key, true);
    SendKey(modifier, true);
    Settle();
}

void TypeText(const std::wstring& text)
{
    for (wchar_t c : text) {
        // The low byte is the virtual key, and bit 0x100 asks for Shift: on a US layout 'A' gives
        // 0x0141 and 'a' 0x0041. Only Shift is pressed here, so the text must consist of
        // characters that the current layout types with at most that.
        const SHORT scan = VkKeyScanW(c);
        const bool shift = (scan & 0x100) != 0;
        if (shift)
            SendKey(VK_SHIFT, false);
        SendKey(LOBYTE(scan), false);
        SendKey(LOBYTE(scan), true);
        if (shift)
            SendKey(VK_SHIFT, true);
    }
    Settle();
}

} // namespace driver
