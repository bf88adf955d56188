// Names handed over in UTF-16, as the window reads them: each opens the file
// it names, character for character, never one whose name is a look-alike in
// the ANSI code page.
#include "checksum/name_road.h"
#include "support/digests.h"
#include "support/files.h"
#include "support/names.h"
#include "support/shown_text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

using test_support::Bytes;
using test_support::DigestText;
using test_support::EngineDigest;

namespace {

class WideNames : public ::testing::Test {
protected:
    WideNames() : folder_("wide"), stem_(folder_.WideFolder() + L"\\") {}
    // The file's full name; \\?\ lets the test make names too long for Pelorin.
    std::wstring File(const std::wstring& name, const std::string& content) const
    {
        std::wstring full = stem_ + name;
        std::FILE* file = _wfopen((L"\\\\?\\" + full).c_str(), L"wb");
        bool written = file != nullptr && std::fwrite(content.data(), 1, content.size(), file) == content.size();
        if (file != nullptr)
            written = std::fclose(file) == 0 && written;
        if (!written)
            ADD_FAILURE() << "could not write a fixture file";
        return full;
    }
    test_support::ScratchFolder folder_;
    std::wstring stem_;
};

TEST_F(WideNames, EachNameOpensItsOwnFile)
{
    const std::vector<test_support::LookAlike> lookAlikes = test_support::LookAlikes();
    if (lookAlikes.empty())
        GTEST_SKIP() << "the ANSI code page, " << GetACP() << ", holds every character: no name has a look-alike";
    for (const auto& pair : lookAlikes) {
        const std::wstring named = pair.name;
        const std::string content = "named " + std::to_string(named[named.size() - 5]);
        const std::wstring name = File(named, content);
        const std::wstring lookAlike = File(pair.bestFit, "the look-alike");
        EXPECT_EQ(DigestText(name), EngineDigest(Bytes(content)));
        EXPECT_EQ(DigestText(lookAlike), EngineDigest(Bytes("the look-alike")));
    }
}

// Bytes that a text-mode read would change, CR LF and the end-of-file mark,
// on either road a name takes.
TEST_F(WideNames, NamesOutsideTheCodePageAndInsideIt)
{
    const std::string content = "line\r\nnext\x1a"
                                "after the mark";
    const wchar_t* const names[] = {
        L"\U0001F3B5.txt",   // an emoji: a surrogate pair
        L"\uD55C\uAD6D.txt", // Hangul
        L"\u00E4.txt",       // in code page 1252
        L"\u4E2D\u6587.txt", // Chinese, in code page 936
        L"plain.txt",
    };
    for (const wchar_t* name : names) {
        const std::wstring full = File(name, content);
        EXPECT_EQ(DigestText(full), EngineDigest(Bytes(content))) << full.size() << " units";
    }
}

TEST_F(WideNames, MissingNameIsInvalidEvenWhenItsLookAlikeExists)
{
    File(L"x-y.txt", "the look-alike");
    EXPECT_EQ(DigestText(stem_ + L"x\u00ADy.txt"), test_support::kInvalidNameText);
    EXPECT_EQ(DigestText(stem_ + L"\U0001F3B5-missing.txt"), test_support::kInvalidNameText);
    EXPECT_EQ(DigestText(L""), test_support::kInvalidNameText);
    EXPECT_EQ(DigestText(stem_), test_support::kInvalidNameText) << "a folder";
}

TEST_F(WideNames, LongNamesAreRefusedWhole)
{
    // 259 units is the longest name of the UTF-16 road, which a character no code page holds takes.
    const std::wstring outside = test_support::kOutsideEveryCodePage;
    const auto longestSize = static_cast<std::size_t>(kFileNameSize - 1);
    const std::wstring longest = File(outside + std::wstring(longestSize - stem_.size() - 1, L'l'), "longest");
    ASSERT_EQ(longest.size(), longestSize);
    EXPECT_EQ(DigestText(longest), EngineDigest(Bytes("longest")));
    const std::wstring tooLong = File(outside + std::wstring(longestSize - stem_.size(), L'l'), "too long");
    EXPECT_EQ(DigestText(tooLong), test_support::kInvalidNameText);
}

// A name the ANSI code page holds keeps its limit of 259 bytes, where a
// character may take two: Chinese in code page 936, ä in 1252. Its folder is
// named as the ANSI interface names it (its short name where it must), so
// that the whole name takes the code page's road.
TEST_F(WideNames, CodePageNamesAreMeasuredInBytes)
{
    std::wstring held;
    for (const wchar_t* character : {L"\u4E2D", L"\u00E4"}) {
        if (held.empty() && !test_support::AnsiBytes(character).empty())
            held = character;
    }
    if (held.empty())
        GTEST_SKIP() << "the ANSI code page, " << GetACP() << ", holds neither \u4E2D nor \u00E4";
    wchar_t folder[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, folder_.Folder().c_str(), -1, folder, MAX_PATH);
    const std::wstring stem = std::wstring(folder) + L"\\";
    // That character, as many as the limit lets in, in folders of 50 at most:
    // Linux's file systems, under Wine, hold no name of over 255 UTF-8 bytes.
    std::wstring run;
    for (int count = 1; test_support::NameLength(std::wstring(stem).append(run).append(held)) < kFileNameSize;
         ++count) {
        run += held;
        if (count % 50 == 0 &&
            test_support::NameLength(std::wstring(stem).append(run).append(L"\\").append(held)) < kFileNameSize) {
            run += L"\\";
            ASSERT_TRUE(CreateDirectoryW((stem_ + run).c_str(), nullptr));
        }
    }
    const std::wstring longest =
        stem + run + std::wstring(kFileNameSize - 1 - test_support::NameLength(stem + run), L'l');
    const std::wstring tooLong = stem + run + held;
    ASSERT_FALSE(test_support::AnsiBytes(tooLong).empty());
    File(longest.substr(stem.size()), "longest");
    File(tooLong.substr(stem.size()), "too long");
    EXPECT_EQ(DigestText(longest), EngineDigest(Bytes("longest")));
    EXPECT_EQ(DigestText(tooLong), test_support::kInvalidNameText) << tooLong.size() << " characters";
}

} // namespace
