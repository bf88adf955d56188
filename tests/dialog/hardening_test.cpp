// Bad input and faulty files through the real window: the program shows the
// digest of the named file or a failure text, and never hangs.
#include "checksum/checksum.h"
#include "pelorin_driver.h"
#include "resources/resource.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using driver::Pelorin;
using driver::Quoted;
using test_support::Bytes;

namespace {

const std::string kInvalidName = PELORIN_TEXT_INVALID_FILE_NAME;
const std::string kReadFailed = PELORIN_TEXT_READ_FAILED;
// 中文 文件.txt in code page 936
const std::string kChineseName = "\xD6\xD0\xCE\xC4 \xCE\xC4\xBC\xFE.txt";

class Hardening : public ::testing::Test {
protected:
    static void SetUpTestSuite() { folder_ = new test_support::ScratchFolder("hardening"); }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    static std::string File(const std::string& name, const std::string& content)
    {
        return folder_->File(name, Bytes(content));
    }
    // A file whose full name is exactly `length` characters.
    static std::string FileOfNameLength(std::size_t length, char fill)
    {
        const std::string stem = folder_->Path("");
        return File(std::string(length - stem.size(), fill), std::string(1, fill));
    }
    static test_support::ScratchFolder* folder_;
};

test_support::ScratchFolder* Hardening::folder_ = nullptr;

struct Expected {
    std::string name;  // shown in the file-name field
    std::string value; // kDigestOfName: the oracle's digest of that file
};
const std::string kDigestOfName = "<digest of the named file>";

std::string ExpectedValue(const Expected& expected)
{
    return expected.value == kDigestOfName ? driver::OracleFileDigest(expected.name) : expected.value;
}

TEST_F(Hardening, CommandLineTails)
{
    const std::string chinese = File(kChineseName, "chinese");
    const std::string name259 = FileOfNameLength(259, 'N');
    const std::string name258 = FileOfNameLength(258, 'D');
    std::string longQuoted;
    std::string longUnquoted = name259;
    for (std::size_t i = 0; i < 10000 - 259; i += 2) {
        longQuoted += "\"x";
        longUnquoted += "x";
    }
    const struct {
        std::string tail;
        Expected expected;
    } cases[] = {
        {"   ", {"", ""}},    // blanks after the program's name are skipped
        {"\"\"\"", {"", ""}}, // only quotes
        {name259, {name259, kDigestOfName}},
        {Quoted(name259), {name259, kDigestOfName}},
        // Longer names are shown whole and refused: cut, each would name the
        // file of the first 259 characters.
        {name259 + "X", {name259 + "X", kInvalidName}},
        {name259 + std::string(10000 - 259, 'X'), {name259 + std::string(10000 - 259, 'X'), kInvalidName}},
        {Quoted(name259) + longQuoted, {longUnquoted, kInvalidName}}, // 10,000 with quotes
        {Quoted(chinese), {chinese, kDigestOfName}},
        {chinese, {chinese, kDigestOfName}},
        {name258 + "\xD6\xD0tail", {name258 + "\xD6\xD0tail", kInvalidName}},
        {folder_->Path("a\001b.txt"), {folder_->Path("a\001b.txt"), kInvalidName}},
        {folder_->Path("a\tb.txt"), {folder_->Path("a\tb.txt"), kInvalidName}},
    };
    for (const auto& c : cases) {
        Pelorin pelorin;
        ASSERT_TRUE(pelorin.Start(c.tail)) << c.tail.substr(0, 80);
        EXPECT_EQ(pelorin.Text(IDC_FILE_NAME), c.expected.name) << c.tail.substr(0, 80);
        EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), c.expected.name.empty() ? "" : ExpectedValue(c.expected))
            << c.tail.substr(0, 80);
        EXPECT_EQ(pelorin.Close(), 1u);
    }
}

// The tail is cut from the whole command line by the program itself.
TEST_F(Hardening, WholeCommandLines)
{
    const std::string plain = File("plain.txt", "plain");
    const std::string chinese = File(kChineseName, "chinese");
    // 工具: a folder whose name has bytes from 0x80 up, holding a copy of the program.
    const std::string tools = folder_->Path("\xB9\xA4\xBE\xDF");
    CreateDirectoryA(tools.c_str(), nullptr);
    const std::string copy = tools + "\\Pelorin.exe";
    ASSERT_TRUE(CopyFileA(driver::PelorinPath().c_str(), copy.c_str(), FALSE));
    const std::string program = Quoted(driver::PelorinPath());

    const struct {
        std::string commandLine;
        std::string folder;   // the working folder, if not the test's own
        std::string shown;    // in the file-name field
        std::string digestOf; // the file whose digest the value field shows; empty: none
    } cases[] = {
        {copy + " " + plain, "", plain, plain},
        {Quoted(copy) + " " + plain, "", plain, plain},
        {program + " " + kChineseName, folder_->Folder(), kChineseName, chinese},
        {program + " plain.txt", folder_->Folder(), "plain.txt", plain},
        {program + plain, "", plain, plain},
        {program + Quoted(plain), "", plain, plain},
        {program + "\t\x01\x1F \t" + plain, "", plain, plain},
        {program + " \t", "", "", ""},
    };
    for (const auto& c : cases) {
        Pelorin pelorin;
        ASSERT_TRUE(pelorin.StartCommandLine(c.commandLine, c.folder)) << c.commandLine;
        EXPECT_EQ(pelorin.Text(IDC_FILE_NAME), c.shown) << c.commandLine;
        EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), c.digestOf.empty() ? "" : driver::OracleFileDigest(c.digestOf))
            << c.commandLine;
        EXPECT_EQ(pelorin.Close(), 1u);
    }
}

TEST_F(Hardening, TypedNames)
{
    const std::string chinese = File(kChineseName, "chinese");
    const std::string name259 = FileOfNameLength(259, 'N');
    const struct {
        std::string typed;
        std::string value;
    } cases[] = {
        {"", kInvalidName},
        {"   ", kInvalidName},
        {"\"\"", kInvalidName},
        {name259, kDigestOfName},
        // Longer than a file name can be: its first 259 characters name another file.
        {name259 + "X", kInvalidName},
        {name259 + std::string(10000 - 259, 'X'), kInvalidName},
        {chinese, kDigestOfName},
        {Quoted(chinese), kInvalidName},
        {folder_->Path("a\001b.txt"), kInvalidName},
        {folder_->Path("*.txt"), kInvalidName},
    };
    Pelorin pelorin;
    ASSERT_TRUE(pelorin.Start(""));
    for (const auto& c : cases) {
        pelorin.SetText(IDC_FILE_NAME, c.typed);
        ASSERT_EQ(pelorin.Text(IDC_FILE_NAME), c.typed);
        pelorin.Click(IDC_CALCULATE);
        EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), ExpectedValue({c.typed, c.value})) << c.typed.substr(0, 80);
    }
    EXPECT_EQ(pelorin.Close(), 1u);
}

TEST_F(Hardening, ChineseNameInTheOpenDialog)
{
    const std::string chinese = File(kChineseName, "chinese");
    Pelorin pelorin;
    ASSERT_TRUE(pelorin.Start(""));
    ASSERT_TRUE(pelorin.ChooseInOpenDialog(chinese));
    EXPECT_EQ(pelorin.Text(IDC_FILE_NAME), chinese);
    EXPECT_EQ(pelorin.Text(IDC_MD5_VALUE), driver::OracleFileDigest(chinese));
    EXPECT_EQ(pelorin.Close(), 1u);
}

TEST_F(Hardening, FilesOfAwkwardSizesAndKinds)
{
    const std::string held = File("held.txt", "held");
    const std::string writing = File("writing.bin", "a download in progress");
    const std::string reading = File("reading.txt", "read by another program too");
    const std::string pipeName = "\\\\.\\pipe\\pelorin-hardening";
    HANDLE pipe = CreateNamedPipeA(pipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 4, 512, 512, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    HANDLE unshared = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(unshared, INVALID_HANDLE_VALUE);
    // As a download manager keeps its file: open for writing, shared with all.
    HANDLE writer = CreateFileA(writing.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    HANDLE reader = CreateFileA(reading.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    const char* flaky = std::getenv("PELORIN_FLAKY_FILE");
    ASSERT_NE(flaky, nullptr) << "PELORIN_FLAKY_FILE names a file whose reads fail part-way; CTest sets it";

    const struct {
        std::string name;
        std::string value;
    } cases[] = {
        {File("empty", ""), "d41d8cd98f00b204e9800998ecf8427e"},
        {File("512x3", std::string(1536, 'q')), kDigestOfName},
        {File("513", std::string(513, 'r')), kDigestOfName},
        {held, kInvalidName}, // held open, shared with nobody
        // Another program may write it while it is read: its bytes may never be
        // the file's as a whole, and its size and time may not tell until it closes.
        {writing, kInvalidName},
        {reading, kDigestOfName}, // another reader is no hindrance
        {folder_->Folder(), kInvalidName},
        {"NUL", kInvalidName},
        {"CON", kInvalidName},
        {"Z:\\dev\\zero", kInvalidName},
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
    const std::string abc = File("abc.txt", "abc");
    // 文 repeated: 40 double-byte characters pasted, 32 kept by the field.
    std::string chinese;
    for (int i = 0; i < 40; ++i)
        chinese += "\xCE\xC4";
    const struct {
        std::string tail;
        std::string pasted;
        std::string kept;
        bool match;
    } cases[] = {
        {abc, chinese, chinese.substr(0, 64), false},
        {abc, "   ", "   ", false},
        {abc, "900150983cd24fb0d6963f7d28e17f72 and more", "900150983cd24fb0d6963f7d28e17f72", true},
        {Quoted(folder_->Path("missing")), kInvalidName, kInvalidName, true}, // the same bytes
        {Quoted(folder_->Path("missing")), kReadFailed, kReadFailed, false},
    };
    for (const auto& c : cases) {
        Pelorin pelorin;
        ASSERT_TRUE(pelorin.Start(c.tail));
        pelorin.Paste(IDC_REFERENCE, c.pasted);
        EXPECT_EQ(pelorin.Text(IDC_REFERENCE), c.kept);
        pelorin.PostClick(IDC_COMPARE);
        EXPECT_EQ(pelorin.AnswerMessageBox(), c.match ? PELORIN_TEXT_VALUES_MATCH : PELORIN_TEXT_VALUES_DIFFER)
            << c.pasted;
        EXPECT_EQ(pelorin.Close(), 1u);
    }
}

} // namespace
