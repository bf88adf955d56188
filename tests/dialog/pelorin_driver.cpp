#include "pelorin_driver.h"

#include "resources/resource.h"

#include <wincrypt.h>

#include <cstdio>
#include <cstring>

namespace driver {

namespace {

struct WindowSearch {
    DWORD processId;
    HWND owner; // nullptr: the unowned main window
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM lParam)
{
    WindowSearch* search = reinterpret_cast<WindowSearch*>(lParam);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (processId == search->processId && std::strcmp(className, "#32770") == 0 && IsWindowVisible(window) &&
        GetWindow(window, GW_OWNER) == search->owner) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindDialog(DWORD processId, HWND owner)
{
    WindowSearch search = {processId, owner, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void SendKey(WORD key, bool up)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
}

// Lets the target process the keystrokes before the test looks again.
void Settle()
{
    Sleep(150);
}

} // namespace

std::string PelorinPath()
{
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string folder(self);
    folder.erase(folder.find_last_of('\\'));
    char full[MAX_PATH] = {};
    GetFullPathNameA((folder + "\\..\\Pelorin.exe").c_str(), sizeof full, full, nullptr);
    return full;
}

std::string OracleFileDigest(const std::string& name)
{
    std::string result = "oracle failed";
    HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    if (file != INVALID_HANDLE_VALUE &&
        CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT) &&
        CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) {
        static BYTE chunk[1 << 16];
        DWORD n = 0;
        while (ReadFile(file, chunk, sizeof chunk, &n, nullptr) && n > 0)
            CryptHashData(hash, chunk, n, 0);
        BYTE digest[16];
        DWORD length = sizeof digest;
        if (CryptGetHashParam(hash, HP_HASHVAL, digest, &length, 0)) {
            char text[33];
            for (int i = 0; i < 16; ++i)
                std::sprintf(text + 2 * i, "%02x", digest[i]);
            result = text;
        }
    }
    if (hash)
        CryptDestroyHash(hash);
    if (provider)
        CryptReleaseContext(provider, 0);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return result;
}

Pelorin::~Pelorin()
{
    if (info_.hProcess != nullptr) {
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(info_.hProcess, 99);
            WaitForSingleObject(info_.hProcess, kPatience);
        }
        CloseHandle(info_.hProcess);
        CloseHandle(info_.hThread);
    }
}

bool Pelorin::Start(const std::string& tail, const std::string& path, DWORD patience)
{
    std::string commandLine = "\"" + path + "\"";
    if (!tail.empty())
        commandLine += " " + tail;
    return StartCommandLine(commandLine, "", patience);
}

bool Pelorin::StartCommandLine(const std::string& commandLine, const std::string& folder, DWORD patience)
{
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info_))
        return false;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < patience) {
        dialog_ = FindDialog(info_.dwProcessId, nullptr);
        if (dialog_ != nullptr)
            return true;
        if (WaitForSingleObject(info_.hProcess, 20) == WAIT_OBJECT_0)
            return false;
    }
    return false;
}

std::string WindowText(HWND window)
{
    // The longest name a field can be given, each character up to two bytes.
    std::vector<char> text(2 * 32768);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                        kPatience, &ignored);
    return text.data();
}

std::string Pelorin::Text(int id) const
{
    return WindowText(Control(id));
}

std::string Pelorin::AwaitText(int id, const std::string& expected, DWORD patience) const
{
    const DWORD started = GetTickCount();
    std::string text = Text(id);
    while (text != expected && GetTickCount() - started < patience) {
        Sleep(50);
        text = Text(id);
    }
    return text;
}

void Pelorin::SetText(int id, const std::string& text) const
{
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, kPatience,
                        &ignored);
}

void Pelorin::Click(int id) const
{
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(Control(id), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 10 * kPatience, &ignored);
}

void Pelorin::PostClick(int id) const
{
    PostMessageA(Control(id), BM_CLICK, 0, 0);
}

void Pelorin::Paste(int id, const std::string& text) const
{
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        SetClipboardData(CF_TEXT, memory);
        CloseClipboard();
    }
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(Control(id), WM_PASTE, 0, 0, SMTO_ABORTIFHUNG, kPatience, &ignored);
}

HWND Pelorin::WaitForOwnedDialog(DWORD milliseconds) const
{
    const DWORD start = GetTickCount();
    do {
        HWND box = FindDialog(info_.dwProcessId, dialog_);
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
        if (FindDialog(info_.dwProcessId, dialog_) == nullptr)
            return true;
        Sleep(20);
    } while (GetTickCount() - start < milliseconds);
    return false;
}

bool Pelorin::ChooseInOpenDialog(const std::string& name, const std::string& folder) const
{
    PostClick(IDC_BROWSE);
    HWND open = WaitForOwnedDialog();
    if (open == nullptr)
        return false;
    HWND fileName = GetDlgItem(open, 0x47C);
    if (!folder.empty()) {
        // OK on a folder's name goes into it; the dialog stays.
        SendMessageA(fileName, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
        SendMessageA(open, WM_COMMAND, IDOK, 0);
    }
    if (name.empty()) {
        PostMessageA(open, WM_COMMAND, IDCANCEL, 0);
    } else {
        SendMessageA(fileName, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
        PostMessageA(open, WM_COMMAND, IDOK, 0);
    }
    return WaitUntilOwnedDialogsAreGone();
}

std::string Pelorin::AnswerMessageBox() const
{
    HWND box = WaitForOwnedDialog();
    if (box == nullptr)
        return "no message box";
    const std::string text = WindowText(GetDlgItem(box, 0xFFFF));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    if (!WaitUntilOwnedDialogsAreGone())
        return "message box stays open";
    return text;
}

HWND Pelorin::FocusedWindow() const
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(info_.dwThreadId, &info);
    return info.hwndFocus;
}

bool Pelorin::TabTo(int id) const
{
    for (int i = 0; i < 16 && FocusedWindow() != Control(id); ++i)
        PressKey(VK_TAB);
    return FocusedWindow() == Control(id);
}

DWORD Pelorin::WaitForExit(DWORD milliseconds) const
{
    WaitForSingleObject(info_.hProcess, milliseconds);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

DWORD Pelorin::Close() const
{
    PostMessageA(dialog_, WM_SYSCOMMAND, SC_CLOSE, 0);
    return WaitForExit();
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

void PressChord(WORD modifier, WORD key)
{
    SendKey(modifier, false);
    SendKey(key, false);
    SendKey(key, true);
    SendKey(modifier, true);
    Settle();
}

void TypeText(const std::string& text)
{
    for (char c : text) {
        const SHORT scan = VkKeyScanA(c);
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
