// The texts the window shows for each outcome, against the texts themselves.
#include "checksum/compare.h"
#include "checksum/file_digest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

TEST(Texts, EachOutcomeAsTheWindowShowsIt)
{
    EXPECT_EQ(std::u16string(CompareOutcomeText(kCompareMatch)), u"MD5 校验值与参照值相同！");
    EXPECT_EQ(std::u16string(CompareOutcomeText(kCompareDiffer)), u"MD5 校验值与参照值不同！");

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
        FileDigestText(c.digest, shown);
        EXPECT_EQ(std::u16string(shown), c.shown);
    }
}

} // namespace
