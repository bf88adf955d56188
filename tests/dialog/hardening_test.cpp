// Bad input and faulty files through the real window: the program shows the
// digest of the named file or a failure text, and never hangs.
#include "checksum/checksum.h"
#include "pelorin_driver.h"
#include "resources/resource.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using driver::Pelorin;
using driver::Quoted;
using test_support::Bytes;

namespace {

const std::wstring kInvalidName = driver::Shown(PELORIN_UTF16_INVALID_FILE_NAME);
const std::wstring kReadFailed = driver::Shown(PELORIN_UTF16_READ_FAILED);
const std::wstring kChineseName = L"\u4E2D\u6587 \u6587\u4EF6.txt";                 // 中文 文件.txt
const std::string kChineseNameInCodePage = "\xD6\xD0\xCE\xC4 \xCE\xC4\xBC\xFE.txt"; // the same in code page 936

class Hardening : public ::testing::Test {
protected:
    static void SetUpTestSuite() { folder_ = new test_support::ScratchFolder("hardening"); }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    static std::wstring File(const std::wstring& name, const std::string& content)
    {
        return folder_->File(name, Bytes(content));
    }
    // A file whose full name is exactly `length` characters.
    static std::wstring FileOfNameLength(std::size_t length, char fill)
    {
        const std::wstring stem = folder_->Path(L"");
        return File(std::wstring(length - stem.size(), static_cast<wchar_t>(fill)), std::string(1, fill));
    }
    static test_support::ScratchFolder* folder_;
};

test_support::ScratchFolder* Hardening::folder_ = nullptr;

struct Expected {
    std::wstring name;  // shown in the file-name field
    std::wstring value; // kDigestOfName: the oracle's digest of that file
};
const std::wstring kDigestOfName = L"<digest of the named file>";

std::wstring ExpectedValue(const Expected& expected)
{
    return expected.value == kDigestOfName ? driver::OracleFileDigest(expected.name) : expected.value;
}

TEST_F(Hardening, CommandLineTails)
{
    const std::wstring chinese = File(kChineseName, "chinese");
    const std::wstring name259 = FileOfNameLength(259, 'N');
    const std::wstring name258 = FileOfNameLength(258, 'D');
    std::wstring longQuoted;
    std::wstring longUnquoted = name259;
    for (std::size_t i = 0; i < 10000 - 259; i += 2) {
        longQuoted += L"\"x";
        longUnquoted += L"x";
    }
    const struct {
        std::wstring tail;
        Expected expected;
    } cases[] = {
        {L"   ", {L"", L""}},    // blanks after the program's name are skipped
        {L"\"\"\"", {L"", L""}}, // only quotes
        {name259, {name259, kDigestOfName}},
        {Quoted(name259), {name259, kDigestOfName}},
        // Longer names are shown whole and refused: cut, each would name the
        // file of the first 259 characters.
        {name259 + L"X", {name259 + L"X", kInvalidName}},
        {name259 + std::wstring(10000 - 259, L'X'), {name259 + std::wstring(10000 - 259, L'X'), kInvalidName}},
        {Quoted(name259) + longQuoted, {longUnquoted, kInvalidName}}, // 10,000 with quotes
        {Quoted(chinese), {chinese, kDigestOfName}},
        {chinese, {chinese, kDigestOfName}},
        {name258 + L"\u4E2Dtail", {name258 + L"\u4E2Dtail", kInvalidName}}, // 中: two bytes in code page 936
        {folder_->Path(L"a\001b.txt"), {folder_->Path(L"a\001b.txt"), kInvalidName}},
        {folder_->Path(L"a\tb.txt"), {folder_->Path(L"a\tb.txt"), kInvalidName}},
    };
    for (const auto& c : cases) {
        Pelorin pelorin;
        ASSERT_TRUE(pelorin.Start(c.tail)) << c.tail.substr(0, 80);
        EXPECT_EQ(pelorin.Text(IDC_FILE_NAME), c.expected.name) << c.tail.substr(0, 80);
        EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), c.expected.name.empty() ? L"" : ExpectedValue(c.expected))
            << c.tail.substr(0, 80);
        EXPECT_EQ(pelorin.Close(), 1u);
    }
}

// The tail is cut from the whole command line by the program itself.
TEST_F(Hardening, WholeCommandLines)
{
    const std::wstring plain = File(L"plain.txt", "plain");
    const std::wstring chinese = File(kChineseName, "chinese");
    // 工具: a folder whose name is bytes from 0x80 up in code page 936, holding a copy of the program.
    const std::wstring tools = folder_->Path(L"\u5DE5\u5177");
    CreateDirectoryW(tools.c_str(), nullptr);
    const std::wstring copy = tools + L"\\Pelorin.exe";
    ASSERT_TRUE(CopyFileW(driver::PelorinPath().c_str(), copy.c_str(), FALSE));
    const std::wstring program = Quoted(driver::PelorinPath());

    const struct {
        std::wstring commandLine;
        std::wstring folder;   // the working folder, if not the test's own
        std::wstring shown;    // in the file-name field
        std::wstring digestOf; // the file whose digest the value field shows; empty: none
    } cases[] = {
        {copy + L" " + plain, L"", plain, plain},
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
        EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), c.digestOf.empty() ? L"" : driver::OracleFileDigest(c.digestOf))
            << c.commandLine;
        EXPECT_EQ(pelorin.Close(), 1u);
    }
}

TEST_F(Hardening, TypedNames)
{
    const std::wstring chinese = File(kChineseName, "chinese");
    const std::wstring name259 = FileOfNameLength(259, 'N');
    const struct {
        std::wstring typed;
        std::wstring value;
    } cases[] = {
        {L"", kInvalidName},
        {L"   ", kInvalidName},
        {L"\"\"", kInvalidName},
        {name259, kDigestOfName},
        // Longer than a file name can be: its first 259 characters name another file.
        {name259 + L"X", kInvalidName},
        {name259 + std::wstring(10000 - 259, L'X'), kInvalidName},
        {chinese, kDigestOfName},
        {Quoted(chinese), kInvalidName},
        {folder_->Path(L"a\001b.txt"), kInvalidName},
        {folder_->Path(L"*.txt"), kInvalidName},
    };
    Pelorin pelorin;
    ASSERT_TRUE(pelorin.Start(L""));
    for (const auto& c : cases) {
        pelorin.SetText(IDC_FILE_NAME, c.typed);
        ASSERT_EQ(pelorin.Text(IDC_FILE_NAME), c.typed);
        pelorin.Click(IDC_CALCULATE);
        EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), ExpectedValue({c.typed, c.value})) << c.typed.substr(0, 80);
    }
    // Typed through the ANSI interface, the code page 936 bytes of a name are that name.
    pelorin.SetTextInCodePage(IDC_FILE_NAME, folder_->Path(kChineseNameInCodePage));
    ASSERT_EQ(pelorin.Text(IDC_FILE_NAME), chinese);
    pelorin.Click(IDC_CALCULATE);
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), driver::OracleFileDigest(chinese));
    EXPECT_EQ(pelorin.Close(), 1u);
}

TEST_F(Hardening, ChineseNameInTheOpenDialog)
{
    const std::wstring chinese = File(kChineseName, "chinese");
    Pelorin pelorin;
    ASSERT_TRUE(pelorin.Start(L""));
    ASSERT_TRUE(pelorin.ChooseInOpenDialog(chinese));
    EXPECT_EQ(pelorin.Text(IDC_FILE_NAME), chinese);
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), driver::OracleFileDigest(chinese));
    EXPECT_EQ(pelorin.Close(), 1u);
}

TEST_F(Hardening, FilesOfAwkwardSizesAndKinds)
{
    const std::wstring held = File(L"held.txt", "held");
    const std::wstring writing = File(L"writing.bin", "a download in progress");
    const std::wstring reading = File(L"reading.txt", "read by another program too");
    const std::wstring pipeName = L"\\\\.\\pipe\\pelorin-hardening";
    HANDLE pipe = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 4, 512, 512, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    HANDLE unshared = CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(unshared, INVALID_HANDLE_VALUE);
    // As a download manager keeps its file: open for writing, shared with all.
    HANDLE writer = CreateFileW(writing.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    HANDLE reader = CreateFileW(reading.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // A file whose reads fail part-way.
    ASSERT_NE(test_support::FlakyFolder(), "") << "the test preset sets PELORIN_FLAKY_FS";
    const std::wstring flaky = std::filesystem::path(test_support::FlakyFolder() + "flaky.bin").wstring();

    const struct {
        std::wstring name;
        std::wstring value;
    } cases[] = {
        {File(L"empty", ""), L"d41d8cd98f00b204e9800998ecf8427e"},
        {File(L"512x3", std::string(1536, 'q')), kDigestOfName},
        {File(L"513", std::string(513, 'r')), kDigestOfName},
        {held, kInvalidName}, // held open, shared with nobody
        // Another program may write it while it is read: its bytes may never be
        // the file's as a whole, and its size and time may not tell until it closes.
        {writing, kInvalidName},
        {reading, kDigestOfName}, // another reader is no hindrance
        {folder_->WideFolder(), kInvalidName},
        {L"NUL", kInvalidName},
        {L"CON", kInvalidName},
        {L"Z:\\dev\\zero", kInvalidName},
        {pipeName, kInvalidName},
        {flaky, kReadFailed},
    };
    for (const auto& c : cases) {
        Pelorin pelorin;
        ASSERT_TRUE(pelorin.Start(Quoted(c.name))) << c.name;
        EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), ExpectedValue({c.name, c.value})) << c.name;
        EXPECT_EQ(pelorin.Close(), 1u);
    }
    CloseHandle(reader);
    CloseHandle(writer);
    CloseHandle(unshared);
    CloseHandle(pipe);
}

TEST_F(Hardening, AwkwardReferences)
{
    const std::wstring abc = File(L"abc.txt", "abc");
    // 文, double-byte in code page 936: 40 pasted, 32 kept by the field.
    const std::wstring chinese(40, L'\u6587');
    const struct {
        std::wstring tail;
        std::wstring pasted;
        std::wstring kept;
        bool match;
    } cases[] = {
        {abc, chinese, chinese.substr(0, 32), false},
        {abc, L"   ", L"   ", false},
        {abc, L"900150983cd24fb0d6963f7d28e17f72 and more", L"900150983cd24fb0d6963f7d28e17f72", true},
        {Quoted(folder_->Path(L"missing")), kInvalidName, kInvalidName, true}, // the same text
        {Quoted(folder_->Path(L"missing")), kReadFailed, kReadFailed, false},
    };
    for (const auto& c : cases) {
        Pelorin pelorin;
        ASSERT_TRUE(pelorin.Start(c.tail));
        pelorin.Paste(IDC_REFERENCE, c.pasted);
        EXPECT_EQ(pelorin.Text(IDC_REFERENCE), c.kept);
        pelorin.PostClick(IDC_COMPARE);
        EXPECT_EQ(pelorin.AnswerMessageBox(),
                  driver::Shown(c.match ? PELORIN_UTF16_VALUES_MATCH : PELORIN_UTF16_VALUES_DIFFER))
            << c.pasted;
        EXPECT_EQ(pelorin.Close(), 1u);
    }
}

} // namespace
