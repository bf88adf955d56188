#include "checksum/checksum.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const kDigest = "900150983cd24fb0d6963f7d28e17f72";

TEST(CompareWithReference, Cases)
{
    const struct {
        const char* value;
        const char* reference;
        CompareOutcome expected;
        const char* what;
    } cases[] = {
        {"", "", kCompareMatch, "both empty"},
        {kDigest, kDigest, kCompareMatch, "same digest"},
        {"", kDigest, kCompareDiffer, "value empty, reference given"},
        {kDigest, "", kCompareDiffer, "reference empty"},
        {PELORIN_TEXT_INVALID_FILE_NAME, kDigest, kCompareDiffer, "failure text against a digest"},
        {PELORIN_TEXT_INVALID_FILE_NAME, PELORIN_TEXT_INVALID_FILE_NAME, kCompareMatch, "failure text against itself"},
        {kDigest, "900150983CD24FB0D6963F7D28E17F72", kCompareDiffer, "no case folding"},
        {kDigest, " 900150983cd24fb0d6963f7d28e17f7", kCompareDiffer, "leading blank"},
        {kDigest, "900150983cd24fb0d6963f7d28e17f7 ", kCompareDiffer, "trailing blank"},
        {kDigest, "900150983cd24fb0", kCompareDiffer, "prefix of the digest"},
        {kDigest, "900150983cd24fb0d6963f7d28e17f73", kCompareDiffer, "last digit differs"},
        {"900150983cd24fb0d6963f7d28e17f72a", "900150983cd24fb0d6963f7d28e17f72b", kCompareDiffer,
         "texts that differ only after their 32nd byte"},
        // Locale-aware comparisons ignore or fold some characters; a checksum never does.
        {"co-op", "coop", kCompareDiffer, "hyphen"},
        {"a\xA1\xA1z", "a\xA1\xA2z", kCompareDiffer, "double-byte characters"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareWithReference(c.value, c.reference), c.expected) << c.what;
}

// As the window reads its fields: in another code page than 936, two
// different Chinese texts would both read as the same question marks.
TEST(CompareWithReference, Utf16Cases)
{
    const struct {
        std::u16string value;
        std::u16string reference;
        CompareOutcome expected;
    } cases[] = {
        {u"", u"", kCompareMatch},
        {u"900150983cd24fb0d6963f7d28e17f72", u"900150983cd24fb0d6963f7d28e17f72", kCompareMatch},
        {u"文件名无效", u"文件名无效", kCompareMatch},
        {u"文件名无效", u"中文中文中", kCompareDiffer},
        {u"900150983cd24fb0d6963f7d28e17f72", u"900150983cd24fb0", kCompareDiffer},
        {u"900150983cd24fb0", u"900150983cd24fb0d6963f7d28e17f72", kCompareDiffer},
        {u"", u"900150983cd24fb0d6963f7d28e17f72", kCompareDiffer},
        {u"900150983cd24fb0d6963f7d28e17f72", u"", kCompareDiffer},
        {u"900150983cd24fb0d6963f7d28e17f72", u"900150983CD24FB0D6963F7D28E17F72", kCompareDiffer},
        {u"   ", u"", kCompareDiffer},
        {u"", u" ", kCompareDiffer},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareWithReference(c.value.c_str(), c.reference.c_str()), c.expected);
}

TEST(CompareWithReference, OutcomesCarryTheirText)
{
    EXPECT_STREQ(CompareOutcomeText(kCompareMatch), PELORIN_TEXT_VALUES_MATCH);
    EXPECT_STREQ(CompareOutcomeText(kCompareDiffer), PELORIN_TEXT_VALUES_DIFFER);
}

} // namespace
