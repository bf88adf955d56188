#include "pelorin_driver.h"

#include "resources/resource.h"

#include <dlgs.h> // cmb13: the file-open dialog's file-name box

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace driver {

namespace {

// The visible dialog box of the process (any process when 0) that `owner`
// owns or, when owner is nullptr, Pelorin's main window, known by its caption.
// The dialog's own tests make and end hidden windows of that caption all the
// while: when the one a look went past is gone, the look starts again.
HWND FindDialog(DWORD processId, HWND owner)
{
    HWND window = nullptr;
    for (;;) {
        HWND next = FindWindowExW(nullptr, window, L"#32770", owner ? nullptr : kCaption);
        if (next == nullptr) {
            if (window != nullptr && !IsWindow(window)) {
                window = nullptr;
                continue;
            }
            return nullptr;
        }
        window = next;
        DWORD windowProcessId = 0;
        GetWindowThreadProcessId(window, &windowProcessId);
        if ((processId == 0 || windowProcessId == processId) && IsWindowVisible(window) &&
            GetWindow(window, GW_OWNER) == owner)
            return window;
    }
}

// Waits for the answer however long Pelorin takes: it answers nothing while
// it reads a file, and a step that gave up would read a field as empty.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageW(window, message, wParam, lParam);
}

// The pixels of an area of a device context, row by row, as colour values.
std::vector<COLORREF> Pixels(HDC source, int left, int top, int width, int height)
{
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
        GdiFlush();
        const DWORD* row = static_cast<const DWORD*>(bits);
        for (int i = 0; i < width * height; ++i) // 0x00RRGGBB
            pixels.push_back(RGB((row[i] >> 16) & 0xFF, (row[i] >> 8) & 0xFF, row[i] & 0xFF));
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    return pixels;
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

std::wstring PelorinPath()
{
    wchar_t full[MAX_PATH] = {};
    GetFullPathNameW((OwnFolder() + L"\\..\\Pelorin.exe").c_str(), MAX_PATH, full, nullptr);
    return full;
}

std::string Utf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::vector<char> utf8(static_cast<std::size_t>(size > 0 ? size : 1));
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), size, nullptr, nullptr);
    return utf8.data();
}

Pelorin::~Pelorin()
{
    if (process_ == nullptr)
        return;
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_, 99);
        WaitForSingleObject(process_, INFINITE);
    }
    CloseHandle(process_);
}

bool Pelorin::Start(const std::wstring& tail, const std::wstring& path)
{
    return Launch(tail, path) && AwaitWindow();
}

bool Pelorin::Launch(const std::wstring& tail, const std::wstring& path)
{
    std::wstring commandLine = L"\"" + path + L"\"";
    if (!tail.empty())
        commandLine += L" " + tail;
    return Create(commandLine, L"");
}

bool Pelorin::StartCommandLine(const std::wstring& commandLine, const std::wstring& folder)
{
    return Create(commandLine, folder) && AwaitWindow();
}

namespace {

// The job every program the driver starts runs in: the system ends them all
// as the last handle to it closes, when this process ends, however it ends
// (killed, or cut short by CTest's timeout), so that no later test meets a
// window this one left. Before Windows 8 a process is in one job at most:
// where the test itself runs in one, its programs stay in that job, which they
// are born into, and AssignProcessToJobObject fails with ERROR_ACCESS_DENIED.
HANDLE OwnJob()
{
    static const HANDLE job = [] {
        HANDLE made = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (made != nullptr &&
            !SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
            CloseHandle(made);
            made = nullptr;
        }
        return made;
    }();
    return job;
}

} // namespace

bool Pelorin::Create(const std::wstring& commandLine, const std::wstring& folder)
{
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    // Suspended until it is in the job, so that none of it runs outside.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        (void)std::fprintf(stderr, "driver: could not start %s: error %lu\n", Utf8(commandLine).c_str(),
                           GetLastError());
        return false;
    }
    if (OwnJob() == nullptr || !AssignProcessToJobObject(OwnJob(), info.hProcess))
        (void)std::fprintf(stderr,
                           "driver: %s is not in the driver's job (error %lu): killed, this test may "
                           "leave it running\n",
                           Utf8(commandLine).c_str(), GetLastError());
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    processId_ = info.dwProcessId;
    return true;
}

// OwnJob is made with its limit or not at all: Wine answers a query of a
// job's limits with none, so this asks only whether the process is in it.
bool Pelorin::EndsWithThisProcess() const
{
    BOOL inJob = FALSE;
    return OwnJob() != nullptr && IsProcessInJob(process_, OwnJob(), &inJob) && inJob;
}

bool Pelorin::Attach()
{
    return AwaitWindow();
}

bool Pelorin::Shows() const
{
    return FindDialog(processId_, nullptr) != nullptr;
}

// Started here, the window of that process; attached, any Pelorin's. The
// answer is what was found, never what the wait ended on: a process that ended
// without a window answers false.
bool Pelorin::AwaitWindow()
{
    bool ended = false;
    while ((dialog_ = FindDialog(processId_, nullptr)) == nullptr && !ended) {
        if (process_ == nullptr)
            Sleep(50);
        else
            ended = WaitForSingleObject(process_, 20) == WAIT_OBJECT_0;
    }
    if (dialog_ != nullptr)
        threadId_ = GetWindowThreadProcessId(dialog_, &processId_);
    else
        (void)std::fprintf(stderr, "driver: the process ended with exit code %lu before its window showed\n",
                           WaitForExit());
    return dialog_ != nullptr;
}

std::wstring WindowText(HWND window)
{
    if (!IsWindow(window))
        return kNoWindow;
    // The longest name a field can be given.
    std::vector<wchar_t> text(32768);
    Send(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    return text.data();
}

namespace {

BOOL CALLBACK FindNameBox(HWND child, LPARAM found)
{
    if (GetDlgCtrlID(child) != cmb13)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

} // namespace

HWND OpenDialogNameBox(HWND box)
{
    HWND found = nullptr;
    EnumChildWindows(box, FindNameBox, reinterpret_cast<LPARAM>(&found));
    return found;
}

void SetOpenDialogName(HWND open, const std::wstring& name)
{
    // The box is a combo box, or a ComboBoxEx around one: the text goes to the edit field in it.
    HWND field = OpenDialogNameBox(open);
    for (HWND inner = field; inner != nullptr; inner = GetWindow(inner, GW_CHILD))
        field = inner;
    Send(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

std::wstring MessageText(HWND box)
{
    return WindowText(GetDlgItem(box, kMessageText));
}

std::wstring Pelorin::Text(int id) const
{
    return WindowText(Control(id));
}

std::wstring Pelorin::AwaitText(int id, const std::wstring& expected) const
{
    std::wstring text = Text(id);
    while (text != expected && IsWindow(dialog_)) {
        Sleep(50);
        text = Text(id);
    }
    return text;
}

void Pelorin::SetText(int id, const std::wstring& text) const
{
    Send(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::wstring Pelorin::AwaitValue(const std::wstring& name) const
{
    while (IsWindow(dialog_)) {
        // Each look waits while Pelorin reads: only its answers take time here.
        if (lstrcmpiW(Text(IDC_FILE_NAME).c_str(), name.c_str()) == 0) {
            std::wstring value = Text(IDC_MD5_VALUE);
            if (!value.empty())
                return value;
        }
        Sleep(50);
    }
    return L"";
}

void Pelorin::Click(int id) const
{
    Send(Control(id), BM_CLICK, 0, 0);
}

void Pelorin::PostClick(int id) const
{
    PostMessageW(Control(id), BM_CLICK, 0, 0);
}

// The dialog gives a control the focus only after the window shows, and a key
// posted to no window would go to this driver's own queue: it waits for the
// focus, or for the window's end, after which no key can reach it.
void Pelorin::PostKey(WORD key) const
{
    for (;;) {
        HWND focus = FocusedWindow();
        if (focus != nullptr && IsChild(dialog_, focus)) {
            PostMessageW(focus, WM_KEYDOWN, key, 0);
            return;
        }
        if (!IsWindow(dialog_))
            return;
        Sleep(20);
    }
}

void Pelorin::PressCloseBox() const
{
    PostMessageW(dialog_, WM_SYSCOMMAND, SC_CLOSE, 0);
}

HWND Pelorin::WaitForOwnedDialog() const
{
    while (IsWindow(dialog_)) {
        HWND box = FindDialog(processId_, dialog_);
        if (box != nullptr)
            return box;
        Sleep(20);
    }
    return nullptr;
}

// The boxes go with the window, too.
void Pelorin::WaitUntilOwnedDialogsAreGone() const
{
    while (FindDialog(processId_, dialog_) != nullptr)
        Sleep(20);
}

void Pelorin::Dismiss(HWND box, int button) const
{
    PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
    WaitUntilOwnedDialogsAreGone();
}

bool Pelorin::ChooseInOpenDialog(const std::wstring& name, const std::wstring& folder) const
{
    PostClick(IDC_BROWSE);
    HWND open = WaitForOwnedDialog();
    if (open == nullptr)
        return false;
    if (OpenDialogNameBox(open) == nullptr) {
        (void)std::fprintf(stderr, "driver: the box that came up is no file-open dialog\n");
        Dismiss(open, IDCANCEL);
        return false;
    }
    if (!folder.empty()) {
        // OK on a folder's name goes into it; the dialog stays.
        SetOpenDialogName(open, folder);
        Send(open, WM_COMMAND, IDOK, 0);
    }
    if (name.empty()) {
        Dismiss(open, IDCANCEL);
        return true;
    }
    SetOpenDialogName(open, name);
    Dismiss(open, IDOK);
    return true;
}

HWND Pelorin::FocusedWindow() const
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(threadId_, &info);
    return info.hwndFocus;
}

bool Pelorin::Ended() const
{
    return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
}

// Started here, until the process ends; attached, until the window is gone.
// A box of the window's own waits for an answer that no step gives: then the
// end can no longer come, and the wait ends too.
DWORD Pelorin::WaitForExit() const
{
    for (;;) {
        if (process_ != nullptr ? WaitForSingleObject(process_, 20) == WAIT_OBJECT_0 : !IsWindow(dialog_))
            break;
        if (dialog_ != nullptr && FindDialog(processId_, dialog_) != nullptr)
            return STILL_ACTIVE;
        if (process_ == nullptr)
            Sleep(20);
    }
    DWORD code = STILL_ACTIVE;
    if (process_ != nullptr)
        GetExitCodeProcess(process_, &code);
    return code;
}

DWORD Pelorin::Close() const
{
    PressCloseBox();
    return WaitForExit();
}

std::vector<COLORREF> ScreenPixels(const RECT& area)
{
    HDC screen = GetDC(nullptr);
    std::vector<COLORREF> pixels = Pixels(screen, area.left, area.top, area.right - area.left, area.bottom - area.top);
    ReleaseDC(nullptr, screen);
    return pixels;
}

bool LooksPainted(HWND window)
{
    std::vector<COLORREF> looks[2];
    for (std::vector<COLORREF>& look : looks) {
        RECT area = {};
        GetWindowRect(window, &area);
        look = ScreenPixels(area);
        Sleep(50);
    }
    const std::vector<COLORREF>& now = looks[1];
    return !now.empty() && now == looks[0] &&
           std::find_if(now.begin(), now.end(), [&](COLORREF c) { return c != now[0]; }) != now.end();
}

bool WaitUntilPainted(HWND window)
{
    while (IsWindow(window)) {
        if (LooksPainted(window))
            return true;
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
    FillRect(memory, &all, brush);
    DrawIconEx(memory, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL | (size == 0 ? DI_DEFAULTSIZE : 0));
    std::vector<COLORREF> pixels = Pixels(memory, 0, 0, width, height);
    SelectObject(memory, old);
    DeleteObject(brush);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

} // namespace driver
