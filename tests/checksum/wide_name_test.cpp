// Names handed over in UTF-16, as the window reads them: each opens the file
// it names, character for character, never one whose name is a look-alike in
// code page 936.
#if defined(_WIN32)
#include "checksum/checksum.h"
#include "test_support.h"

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
    WideNames() : folder_("wide")
    {
        wchar_t wide[MAX_PATH] = {};
        MultiByteToWideChar(CP_ACP, 0, folder_.Folder().c_str(), -1, wide, MAX_PATH);
        stem_ = std::wstring(wide) + L"\\";
    }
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
    for (const auto& pair : test_support::kLookAlikes) {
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
TEST_F(WideNames, NamesOutsideCodePage936AndInsideIt)
{
    const std::string content = "line\r\nnext\x1a"
                                "after the mark";
    const wchar_t* const names[] = {
        L"\U0001F3B5.txt",   // an emoji: a surrogate pair
        L"\uD55C\uAD6D.txt", // Hangul
        L"\u00E4.txt",
        L"\u4E2D\u6587.txt", // Chinese that code page 936 holds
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
    EXPECT_EQ(DigestText(stem_ + L"x\u00ADy.txt"), PELORIN_TEXT_INVALID_FILE_NAME);
    EXPECT_EQ(DigestText(stem_ + L"\U0001F3B5-missing.txt"), PELORIN_TEXT_INVALID_FILE_NAME);
    EXPECT_EQ(DigestText(L""), PELORIN_TEXT_INVALID_FILE_NAME);
    EXPECT_EQ(DigestText(stem_), PELORIN_TEXT_INVALID_FILE_NAME) << "a folder";
}

TEST_F(WideNames, LongNamesAreRefusedWhole)
{
    // 259 units is the longest name; with a character code page 936 lacks.
    const std::wstring longest = File(L"\u00E4" + std::wstring(259 - stem_.size() - 1, L'l'), "longest");
    ASSERT_EQ(longest.size(), 259u);
    EXPECT_EQ(DigestText(longest), EngineDigest(Bytes("longest")));
    const std::wstring tooLong = File(L"\u00E4" + std::wstring(260 - stem_.size() - 1, L'l'), "too long");
    EXPECT_EQ(DigestText(tooLong), PELORIN_TEXT_INVALID_FILE_NAME);
    // A name code page 936 holds keeps its limit of 259 bytes.
    const std::wstring chinese = File(std::wstring((260 - stem_.size()) / 2 + 1, L'\u4E2D'), "chinese");
    ASSERT_LT(chinese.size(), 260u);
    EXPECT_EQ(DigestText(chinese), PELORIN_TEXT_INVALID_FILE_NAME);
}

} // namespace

#endif
