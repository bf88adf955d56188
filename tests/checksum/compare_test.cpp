#include "checksum/compare.h"
#include "checksum/texts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::u16string kDigest = u"900150983cd24fb0d6963f7d28e17f72";

// As the window reads its fields, in UTF-16: in another code page than 936,
// two different Chinese texts would both read as the same question marks.
TEST(CompareWithReference, Cases)
{
    const struct {
        std::u16string value;
        std::u16string reference;
        CompareOutcome expected;
        const char* what;
    } cases[] = {
        {u"", u"", kCompareMatch, "both empty"},
        {kDigest, kDigest, kCompareMatch, "same digest"},
        {u"", kDigest, kCompareDiffer, "value empty, reference given"},
        {kDigest, u"", kCompareDiffer, "reference empty"},
        {PELORIN_TEXT_INVALID_FILE_NAME, kDigest, kCompareDiffer, "failure text against a digest"},
        {PELORIN_TEXT_INVALID_FILE_NAME, PELORIN_TEXT_INVALID_FILE_NAME, kCompareMatch, "failure text against itself"},
        {u"文件名无效", u"中文中文中", kCompareDiffer, "Chinese texts of one length"},
        {kDigest, u"900150983CD24FB0D6963F7D28E17F72", kCompareDiffer, "no case folding"},
        {kDigest, u" 900150983cd24fb0d6963f7d28e17f7", kCompareDiffer, "leading blank"},
        {kDigest, u"900150983cd24fb0d6963f7d28e17f7 ", kCompareDiffer, "trailing blank"},
        {kDigest, u"900150983cd24fb0", kCompareDiffer, "prefix of the digest"},
        {u"900150983cd24fb0", kDigest, kCompareDiffer, "the digest's prefix as the value"},
        {kDigest, u"900150983cd24fb0d6963f7d28e17f73", kCompareDiffer, "last digit differs"},
        {kDigest + u"a", kDigest + u"b", kCompareDiffer, "texts that differ only after their 32nd unit"},
        {u"   ", u"", kCompareDiffer, "blanks against nothing"},
        // Locale-aware comparisons ignore or fold some characters; a checksum never does.
        {u"co-op", u"coop", kCompareDiffer, "hyphen"},
        {u"a\u3000z", u"a\u3001z", kCompareDiffer, "ideographic space and comma"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareWithReference(c.value.c_str(), c.reference.c_str()), c.expected) << c.what;
}

} // namespace
