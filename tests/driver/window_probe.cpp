// The window driver as a command line, for scripts: it finds the running
// Pelorin window and acts on it. Texts go to it in UTF-16; its fields print as UTF-8.
//   (no action)        print the file-name, MD5 value and reference fields, one per line
//   --type NAME        write NAME into the file-name field and press Calculate, then print
//   --wait NAME        wait until the file-name field shows NAME (in any case) and the
//                      value field a value, however long the digest takes, then print
//   --browse NAME      choose NAME in the file-open dialog, then print
//   --compare REF      write REF into the reference field, press Compare, print the message and dismiss it
//   --close            close the window as its close box does, and wait until it is gone;
//                      1 if a box of its own keeps it there
//   --painted          wait until the window is painted on the screen, as a screenshot shows it: its
//                      pixels the same twice in a row, and more than one colour; print "painted"
#include "pelorin_driver.h"
#include "resources/resource.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>

namespace {

void PrintLine(const std::string& text)
{
    (void)std::printf("%s\n", text.c_str());
    (void)std::fflush(stdout);
}

// Works the window; 1 if a step could not be done.
int Act(const driver::Pelorin& pelorin, const std::wstring& action, const std::wstring& argument)
{
    if (action == L"--close") {
        pelorin.Close();
        return pelorin.Shows() ? 1 : 0; // still there: a box of its own is up
    }
    if (action == L"--painted") {
        if (!driver::WaitUntilPainted(pelorin.Dialog()))
            return 1;
        PrintLine("painted");
        return 0;
    }
    if (action == L"--compare") {
        pelorin.SetText(IDC_REFERENCE, argument);
        pelorin.PostClick(IDC_COMPARE);
        HWND box = pelorin.WaitForOwnedDialog();
        if (box == nullptr)
            return 1;
        PrintLine(driver::Utf8(driver::MessageText(box)));
        pelorin.Dismiss(box, IDOK);
        return 0;
    }
    bool done = true;
    if (action == L"--type") {
        pelorin.SetText(IDC_FILE_NAME, argument);
        pelorin.Click(IDC_CALCULATE);
    } else if (action == L"--wait") {
        done = !pelorin.AwaitValue(argument).empty();
    } else if (action == L"--browse") {
        done = pelorin.ChooseInOpenDialog(argument);
    }
    for (int id : {IDC_FILE_NAME, IDC_MD5_VALUE, IDC_REFERENCE})
        PrintLine(driver::Utf8(pelorin.Text(id)));
    return done ? 0 : 1;
}

} // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring action = argc > 1 ? argv[1] : L"";
    const wchar_t* argument = argc > 2 ? argv[2] : L"";
    driver::Pelorin pelorin;
    // Started with a file, the window shows once the digest is done: the probe
    // waits for it as long as the read takes.
    if (!pelorin.Attach()) {
        (void)std::fprintf(stderr, "no Pelorin window\n");
        return 1;
    }
    return Act(pelorin, action, argument);
}
