// The driver itself, against a stand-in window whose fields change late and
// that tells how it was closed, and beside other dialogs with or without
// Pelorin's caption: each driver reads its own window, and its waits wait.
#include "pelorin_driver.h"
#include "resources/resource.h"
#include "support/digests.h"
#include "support/files.h"
#include "support/names.h"

#include <gtest/gtest.h>

#include <string>

using driver::Pelorin;

namespace {

// Built beside the tests.
std::wstring StandInPath()
{
    return driver::OwnFolder() + L"\\pelorin_stand_in.exe";
}

TEST(Driver, WaitsForWhatComesLateAndPressesTheCloseBox)
{
    Pelorin standIn;
    ASSERT_TRUE(standIn.Start(L"", StandInPath()));
    // Killed or cut short, this test takes what it started with it.
    EXPECT_TRUE(standIn.EndsWithThisProcess());
    // The value comes half a second after the name, as a digest does.
    EXPECT_EQ(standIn.AwaitValue(L"LATE.txt"), L"late");
    EXPECT_EQ(standIn.Close(), 3u) << "4: closed without its close box";

    // The stand-in tells each way apart: a bare WM_CLOSE is not its close box.
    Pelorin closedBare;
    ASSERT_TRUE(closedBare.Start(L"", StandInPath()));
    PostMessageW(closedBare.Dialog(), WM_CLOSE, 0, 0);
    EXPECT_EQ(closedBare.WaitForExit(), 4u);

    Pelorin endsByItself;
    ASSERT_TRUE(endsByItself.Start(L"--exit-late", StandInPath()));
    EXPECT_EQ(endsByItself.WaitForExit(), 5u);
}

// A Pelorin already up, then another window with its caption, and a foreign
// dialog above them all: each driver finds the window of its own process, and
// one that attaches finds a window with Pelorin's caption.
TEST(Driver, EachFindsItsOwnWindow)
{
    test_support::ScratchFolder folder("driver");
    const std::wstring name = folder.File(L"abc.txt", test_support::Bytes("abc"));
    Pelorin pelorin;
    ASSERT_TRUE(pelorin.Start(test_support::Quoted(name)));
    Pelorin standIn;
    ASSERT_TRUE(standIn.Start(L"", StandInPath()));
    EXPECT_EQ(standIn.AwaitText(IDC_MD5_VALUE, L"late"), L"late");
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), L"900150983cd24fb0d6963f7d28e17f72");

    HWND foreign = CreateWindowExW(WS_EX_TOPMOST, L"#32770", L"Another dialog", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                                   nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(foreign, nullptr);
    Pelorin attached;
    ASSERT_TRUE(attached.Attach());
    EXPECT_EQ(driver::WindowText(attached.Dialog()), driver::kCaption);
    DestroyWindow(foreign);
    // Each closes its own window, the later or the earlier one, and no other.
    EXPECT_EQ(standIn.Close(), 3u);
    EXPECT_TRUE(IsWindow(pelorin.Dialog()));
    Pelorin later;
    ASSERT_TRUE(later.Start(L"", StandInPath()));
    EXPECT_EQ(pelorin.Close(), 1u);
    EXPECT_TRUE(IsWindow(later.Dialog()));
    EXPECT_EQ(later.Close(), 3u);
}

// A window counts as painted once it shows more than one colour, and
// settled: a window of one colour, such as one not painted yet, never does.
TEST(Driver, PaintedMeansMoreThanOneColour)
{
    HWND blank = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", nullptr, WS_POPUP | WS_VISIBLE, 40, 40, 120, 80, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(blank, nullptr);
    EXPECT_FALSE(driver::LooksPainted(blank));
    DestroyWindow(blank);

    Pelorin standIn;
    ASSERT_TRUE(standIn.Start(L"", StandInPath()));
    EXPECT_TRUE(driver::WaitUntilPainted(standIn.Dialog()));
    EXPECT_EQ(standIn.Close(), 3u);
}

} // namespace
