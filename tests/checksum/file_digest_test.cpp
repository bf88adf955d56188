#include "checksum/file_digest.h"
#include "support/digests.h"
#include "support/files.h"
#include "support/shown_text.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstring>
#include <string>
#include <vector>

using test_support::Bytes;
using test_support::EngineDigest;
using test_support::ScratchFolder;

namespace {

const std::string& kInvalidName = test_support::kInvalidNameText;
const std::string& kReadFailed = test_support::kReadFailedText;
// Reading the process's own memory from offset 0 fails with an I/O error.
#if defined(_WIN32)
const char* const kFailingFile = "Z:\\proc\\self\\mem";
#else
const char* const kFailingFile = "/proc/self/mem";
#endif

using test_support::DigestText;

bool IsDigestText(const std::string& text)
{
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Around the 512-byte chunk and the stream's buffer sizes.
TEST(FileDigest, FilesOfEverySizeThatMatters)
{
    ScratchFolder folder("sizes");
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(511), std::size_t(512), std::size_t(513),
                             std::size_t(1024), std::size_t(65536), std::size_t(65537), (std::size_t(1) << 20) + 1}) {
        const std::vector<std::uint8_t> bytes = test_support::LcgMessage(size);
        const std::string name = folder.File("file-" + std::to_string(size), bytes);
        const std::string text = DigestText(name);
        EXPECT_TRUE(IsDigestText(text)) << text;
        EXPECT_EQ(text, EngineDigest(bytes)) << size << " bytes";
    }
}

TEST(FileDigest, GoldenDigestsOfSmallFiles)
{
    ScratchFolder folder("golden");
    EXPECT_EQ(DigestText(folder.File("empty", {})), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(DigestText(folder.File("abc", Bytes("abc"))), "900150983cd24fb0d6963f7d28e17f72");
}

// Bytes are digested unchanged: no folding of line ends, no end-of-file character.
TEST(FileDigest, BinaryReadingKeepsEveryByte)
{
    ScratchFolder folder("binary");
    EXPECT_EQ(DigestText(folder.File("lf.txt", Bytes("line one\nline two\n"))), "987929d61c9b69f0c6406b840aa77fd8");
    EXPECT_EQ(DigestText(folder.File("crlf.txt", Bytes("line one\r\nline two\r\n"))),
              "a775daabdb44c57a65eaadeef4edfe51");
    const std::vector<std::uint8_t> controlBytes = {'a', 0x1a, 'b', 0x00, '\r', 'c'};
    EXPECT_EQ(DigestText(folder.File("ctrl-z", controlBytes)), EngineDigest(controlBytes));
}

TEST(FileDigest, NamesThatCannotBeOpenedAreInvalid)
{
    ScratchFolder folder("invalid");
    const std::string existing = folder.File("present.txt", Bytes("present"));
    ASSERT_TRUE(IsDigestText(DigestText(existing)));

    EXPECT_EQ(DigestText(""), kInvalidName) << "empty name";
    EXPECT_EQ(DigestText(folder.Path("missing.txt")), kInvalidName) << "missing file";
    EXPECT_EQ(DigestText(folder.Folder()), kInvalidName) << "directory";
    // Quotes are taken literally outside the command line.
    EXPECT_EQ(DigestText("\"" + existing + "\""), kInvalidName) << "quoted name";
}

// Devices and pipes may block or never end: only regular files are digested.
TEST(FileDigest, DevicesAndPipesAreInvalid)
{
#if defined(_WIN32)
    const char* const names[] = {"NUL", "CON", "COM1"};
    for (const char* name : names)
        EXPECT_EQ(DigestText(name), kInvalidName) << name;
    // A pipe with a server behind it opens at once, and would then wait for data.
    const char pipeName[] = "\\\\.\\pipe\\pelorin-test";
    HANDLE server = CreateNamedPipeA(pipeName, PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 2, 512, 512, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    EXPECT_EQ(DigestText(pipeName), kInvalidName);
    CloseHandle(server);
#else
    for (const char* name : {"/dev/null", "/dev/zero", "/dev/urandom"})
        EXPECT_EQ(DigestText(name), kInvalidName) << name;
    ScratchFolder folder("fifo");
    const std::string fifo = folder.Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(DigestText(fifo), kInvalidName) << "a FIFO with no writer";
#endif
}

#if defined(_WIN32)
// Linux's devices, as Wine shows them: files that never end.
TEST(FileDigest, LinuxDevicesAreInvalid)
{
    SKIP_WITHOUT_LINUX_FILES();
    for (const char* name : {"Z:\\dev\\zero", "Z:\\dev\\urandom"})
        EXPECT_EQ(DigestText(name), kInvalidName) << name;
}

// Another process holds the file open and shares it with nobody.
TEST(FileDigest, FileOpenWithoutSharingIsInvalid)
{
    ScratchFolder folder("unshared");
    const std::string name = folder.File("held.txt", Bytes("held"));
    HANDLE held = CreateFileA(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(DigestText(name), kInvalidName);
    CloseHandle(held);
    EXPECT_EQ(DigestText(name), EngineDigest(Bytes("held")));
}
#else
// Root reads every file, so the check runs as the unprivileged user "nobody".
TEST(FileDigest, FileWithoutReadPermissionIsInvalid)
{
    ScratchFolder folder("unreadable");
    chmod(folder.Folder().c_str(), 0755);
    const std::string name = folder.File("secret.txt", Bytes("secret"));
    ASSERT_EQ(chmod(name.c_str(), 0200), 0);
    int results[2];
    ASSERT_EQ(pipe(results), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && setuid(65534) != 0)
            _exit(2);
        const std::string result = test_support::DigestText(name);
        const ssize_t written = write(results[1], result.data(), result.size());
        _exit(written > 0 ? 0 : 3);
    }
    close(results[1]);
    char result[kDigestTextSize + 1] = {};
    const ssize_t n = read(results[0], result, kDigestTextSize);
    close(results[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(std::string(result, static_cast<std::size_t>(n > 0 ? n : 0)), kInvalidName);
}
#endif

TEST(FileDigest, ReadErrorShowsFailureNotAPartialDigest)
{
    SKIP_WITHOUT_LINUX_FILES();
    EXPECT_EQ(DigestText(kFailingFile), kReadFailed);
    FileDigest result;
    std::memset(&result, 0xA5, sizeof result);
    ComputeFileDigest(kFailingFile, &result);
    EXPECT_EQ(result.outcome, kDigestReadFailed);
    EXPECT_EQ(test_support::HexText(result.digest, 16), std::string(32, '0'));
}

// The outcome is a value: the digest only when computed, zero otherwise (a
// read failure's: ReadErrorShowsFailureNotAPartialDigest).
TEST(FileDigest, OutcomeAndDigestAsValues)
{
    ScratchFolder folder("outcomes");
    const std::string none(32, '0');
    const struct {
        std::string name;
        DigestOutcome outcome;
        std::string digest;
    } cases[] = {
        {folder.File("abc", Bytes("abc")), kDigestComputed, "900150983cd24fb0d6963f7d28e17f72"},
        {folder.File("empty", {}), kDigestComputed, "d41d8cd98f00b204e9800998ecf8427e"},
        {"", kDigestInvalidName, none},
        {folder.Folder(), kDigestInvalidName, none},
        {folder.Path("missing"), kDigestInvalidName, none},
    };
    for (const auto& c : cases) {
        FileDigest result;
        std::memset(&result, 0xA5, sizeof result);
        const int freeBefore = test_support::LowestFreeDescriptor();
        ComputeFileDigest(c.name.c_str(), &result);
        EXPECT_EQ(test_support::LowestFreeDescriptor(), freeBefore) << "a stream left open for " << c.name;
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        EXPECT_EQ(test_support::HexText(result.digest, 16), c.digest) << c.name;
    }
}

// Linux's /proc files report size 0 and still hold bytes: what they report
// does not change while they are read, so they are digested.
TEST(FileDigest, FileReportingSizeZeroWithBytes)
{
    SKIP_WITHOUT_LINUX_FILES();
#if defined(_WIN32)
    const std::string name = "Z:\\proc\\version";
#else
    const std::string name = "/proc/version";
#endif
    std::vector<std::uint8_t> bytes;
    std::FILE* file = std::fopen(name.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    for (int c; (c = std::fgetc(file)) != EOF;)
        bytes.push_back(static_cast<std::uint8_t>(c));
    EXPECT_EQ(std::fclose(file), 0);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(DigestText(name), EngineDigest(bytes));
}

TEST(FileDigest, ResultReplacesWhateverTheBufferHeld)
{
    FileDigest digest;
    std::memset(&digest, 0xAB, sizeof digest);
    ComputeFileDigest("", &digest);
    char16_t text[kDigestTextSize];
    std::fill(text, text + kDigestTextSize, u'x');
    FileDigestText(digest, text);
    EXPECT_EQ(test_support::Utf8(text), kInvalidName);
}

// The lowest free descriptor, which every computation here checks for a
// stream left open, moves while one is.
TEST(TestSupport, LowestFreeDescriptorMovesWhileAStreamIsOpen)
{
    ScratchFolder folder("descriptor");
    const std::string name = folder.File("open.txt", Bytes("open"));
    const int before = test_support::LowestFreeDescriptor();
    std::FILE* file = std::fopen(name.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_NE(test_support::LowestFreeDescriptor(), before);
    EXPECT_EQ(std::fclose(file), 0);
    EXPECT_EQ(test_support::LowestFreeDescriptor(), before);
}

} // namespace
