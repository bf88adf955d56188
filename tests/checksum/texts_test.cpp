// The user-visible texts are code page 936 bytes; here they are checked against
// the platform's own conversion of the same texts from UTF-16.
#include "checksum/checksum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace {

std::string ToCodePage936(const std::u16string& text)
{
    char converted[256] = {};
#if defined(_WIN32)
    const int length =
        WideCharToMultiByte(936, 0, reinterpret_cast<const wchar_t*>(text.c_str()), static_cast<int>(text.size()),
                            converted, sizeof converted, nullptr, nullptr);
    return std::string(converted, static_cast<std::size_t>(length > 0 ? length : 0));
#else
    iconv_t converter = iconv_open("CP936", "UTF-16LE");
    if (converter == reinterpret_cast<iconv_t>(-1)) // NOLINT(performance-no-int-to-ptr): iconv_open's failure value
        return "iconv has no CP936";
    std::string utf16le;
    for (char16_t unit : text) {
        utf16le += static_cast<char>(unit & 0xff);
        utf16le += static_cast<char>(unit >> 8);
    }
    char* in = &utf16le[0];
    std::size_t inLeft = utf16le.size();
    char* out = converted;
    std::size_t outLeft = sizeof converted;
    const std::size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    if (done == static_cast<std::size_t>(-1))
        return "conversion failed";
    return std::string(converted, static_cast<std::size_t>(out - converted));
#endif
}

TEST(Texts, AreCodePage936)
{
    EXPECT_EQ(std::string(PELORIN_TEXT_INVALID_FILE_NAME), ToCodePage936(u"文件名无效"));
    EXPECT_EQ(std::string(PELORIN_TEXT_READ_FAILED), ToCodePage936(u"读取文件失败"));
    EXPECT_EQ(std::string(PELORIN_TEXT_VALUES_MATCH), ToCodePage936(u"MD5 校验值与参照值相同！"));
    EXPECT_EQ(std::string(PELORIN_TEXT_VALUES_DIFFER), ToCodePage936(u"MD5 校验值与参照值不同！"));
    // The bytes as given for the two failure texts.
    EXPECT_EQ(std::string(PELORIN_TEXT_INVALID_FILE_NAME), "\xCE\xC4\xBC\xFE\xC3\xFB\xCE\xDE\xD0\xA7");
    EXPECT_EQ(std::string(PELORIN_TEXT_READ_FAILED), "\xB6\xC1\xC8\xA1\xCE\xC4\xBC\xFE\xCA\xA7\xB0\xDC");
}

// Each outcome of a computation reads the same in both encodings: the window
// shows UTF-16, ComputeFileDigestText gives code page 936.
TEST(Texts, EachOutcomeInBothEncodings)
{
    EXPECT_EQ(std::u16string(CompareOutcomeTextUtf16(kCompareMatch)), u"MD5 校验值与参照值相同！");
    EXPECT_EQ(std::u16string(CompareOutcomeTextUtf16(kCompareDiffer)), u"MD5 校验值与参照值不同！");

    const struct {
        FileDigest digest;
        std::u16string shown;
    } cases[] = {
        {{kDigestInvalidName, {}}, u"文件名无效"},
        {{kDigestReadFailed, {}}, u"读取文件失败"},
        {{kDigestComputed,
          {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0, 0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72}},
         u"900150983cd24fb0d6963f7d28e17f72"},
        {{kDigestComputed, {0x00, 0x0f, 0xf0, 0xff}}, u"000ff0ff000000000000000000000000"},
    };
    for (const auto& c : cases) {
        char16_t shown[kDigestTextSize + 8];
        std::fill(shown, shown + kDigestTextSize + 8, u'#');
        FileDigestTextUtf16(c.digest, shown);
        EXPECT_EQ(std::u16string(shown), c.shown);
        char text[kDigestTextSize + 8];
        std::fill(text, text + kDigestTextSize + 8, '#');
        FileDigestText(c.digest, text);
        EXPECT_EQ(std::string(text), ToCodePage936(c.shown));
    }
}

} // namespace
