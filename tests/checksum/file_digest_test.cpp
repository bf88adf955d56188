#include "checksum/checksum.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using test_support::Bytes;
using test_support::EngineDigest;
using test_support::ScratchFolder;

namespace {

const std::string kInvalidName = PELORIN_TEXT_INVALID_FILE_NAME;
const std::string kReadFailed = PELORIN_TEXT_READ_FAILED;

std::string DigestText(const std::string& name)
{
    char result[kDigestTextSize + 16];
    std::memset(result, '#', sizeof result);
    ComputeFileDigestText(name.c_str(), result);
    return result;
}

bool IsDigestText(const std::string& text)
{
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Around the 512-byte chunk and the stream's buffer sizes.
TEST(FileDigest, FilesOfEverySizeThatMatters)
{
    ScratchFolder folder("sizes");
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(511), std::size_t(512),
                             std::size_t(513), std::size_t(1024), std::size_t(65536),
                             std::size_t(65537), (std::size_t(1) << 20) + 1}) {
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
    EXPECT_EQ(DigestText(folder.File("lf.txt", Bytes("line one\nline two\n"))),
              "987929d61c9b69f0c6406b840aa77fd8");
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

TEST(FileDigest, ReadErrorShowsFailureNotAPartialDigest)
{
    // Reading the process's own memory from offset 0 fails with an I/O error.
#if defined(_WIN32)
    const std::string failingFile = "Z:\\proc\\self\\mem";
#else
    const std::string failingFile = "/proc/self/mem";
#endif
    EXPECT_EQ(DigestText(failingFile), kReadFailed);
}

TEST(FileDigest, ResultReplacesWhateverTheBufferHeld)
{
    char result[kDigestTextSize];
    std::memset(result, 'x', sizeof result);
    ComputeFileDigestText("", result);
    EXPECT_EQ(std::string(result), kInvalidName);
}

} // namespace
