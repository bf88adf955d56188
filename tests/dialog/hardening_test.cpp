// Bad input and faulty files: the dialog shows the digest of the named file or
// a failure text, and never hangs.
#include "dialog_harness.h"
#include "support/digests.h"
#include "support/files.h"
#include "support/names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using harness::Dialog;
using harness::kInvalidName;
using harness::kReadFailed;
using test_support::Bytes;
using test_support::OracleFileDigest;

namespace {

const std::wstring kDigestOfName = L"<digest of the named file>";

struct Case {
    std::wstring name;
    std::wstring value;
};

class Hardening : public ::testing::Test {
protected:
    std::wstring File(const std::wstring& name, const std::string& content)
    {
        return folder_.File(name, Bytes(content));
    }
    // Each name typed and calculated shows its value; kDigestOfName: the oracle's digest of that file.
    static void CheckTyped(const std::vector<Case>& cases)
    {
        Dialog dialog;
        ASSERT_TRUE(dialog.Made());
        for (const auto& c : cases) {
            dialog.SetText(IDC_FILE_NAME, c.name);
            ASSERT_EQ(dialog.Text(IDC_FILE_NAME), c.name);
            dialog.Press(IDC_CALCULATE);
            EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), c.value == kDigestOfName ? OracleFileDigest(c.name) : c.value)
                << c.name.substr(0, 80);
        }
    }
    test_support::ScratchFolder folder_{"dialog-hardening"};
};

TEST_F(Hardening, TypedNames)
{
    const std::wstring chinese = File(L"\u4E2D\u6587 \u6587\u4EF6.txt", "chinese"); // 中文 文件.txt
    const std::wstring name259 = folder_.FileOfNameLength(kFileNameSize - 1, L'N', Bytes("259"));
    const std::wstring name258 = folder_.FileOfNameLength(258, L'D', Bytes("258"));
    const std::vector<Case> cases = {
        {L"", kInvalidName},
        {L"   ", kInvalidName},
        {L"\"\"", kInvalidName},
        {name259, kDigestOfName},
        // Longer than a file name can be: its first 259 characters name another file.
        {name259 + L"X", kInvalidName},
        {name259 + std::wstring(10000 - (kFileNameSize - 1), L'X'), kInvalidName},
        {name258 + L"\u4E2D", kInvalidName}, // 中: two bytes in code page 936, 260 in all
        {chinese, kDigestOfName},
        {test_support::Quoted(chinese), kInvalidName},
        {folder_.Path(L"a\001b.txt"), kInvalidName},
        {folder_.Path(L"a\tb.txt"), kInvalidName},
        {folder_.Path(L"*.txt"), kInvalidName},
    };
    CheckTyped(cases);
}

TEST_F(Hardening, FilesOfAwkwardSizesAndKinds)
{
    const std::wstring held = File(L"held.txt", "held");
    const std::wstring writing = File(L"writing.bin", "a download in progress");
    const std::wstring reading = File(L"reading.txt", "read by another program too");
    const std::wstring pipeName = L"\\\\.\\pipe\\pelorin-hardening-" + std::to_wstring(GetCurrentProcessId());
    HANDLE pipe = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 4, 512, 512, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    // Share modes hold within one process as between two.
    HANDLE unshared = CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(unshared, INVALID_HANDLE_VALUE);
    // As a download manager keeps its file: open for writing, shared with all.
    HANDLE writer = CreateFileW(writing.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    HANDLE reader = CreateFileW(reading.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    const std::vector<Case> cases = {
        {File(L"empty", ""), L"d41d8cd98f00b204e9800998ecf8427e"},
        {File(L"512x3", std::string(1536, 'q')), kDigestOfName},
        {File(L"513", std::string(513, 'r')), kDigestOfName},
        {held, kInvalidName}, // held open, shared with nobody
        // Another program may write it while it is read: its bytes may never be
        // the file's as a whole, and its size and time may not tell until it closes.
        {writing, kInvalidName},
        {reading, kDigestOfName}, // another reader is no hindrance
        {folder_.WideFolder(), kInvalidName},
        {L"NUL", kInvalidName},
        {L"CON", kInvalidName},
        {pipeName, kInvalidName},
    };
    CheckTyped(cases);
    CloseHandle(reader);
    CloseHandle(writer);
    CloseHandle(unshared);
    CloseHandle(pipe);
}

// Linux's files, as Wine shows them: one that never ends, and reads that fail.
TEST_F(Hardening, LinuxFilesThatNeverEndOrFail)
{
    SKIP_WITHOUT_LINUX_FILES();
    ASSERT_NE(test_support::FlakyFolder(), "") << "the test preset sets PELORIN_FLAKY_FS";
    const std::wstring flaky = std::filesystem::path(test_support::FlakyFolder() + "flaky.bin").wstring();
    CheckTyped({
        {L"Z:\\dev\\zero", kInvalidName},
        {L"Z:\\proc\\self\\mem", kReadFailed},
        {flaky, kReadFailed}, // its reads fail part-way
    });
}

} // namespace
