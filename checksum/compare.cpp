#include "checksum/compare.h"
#include "checksum/texts.h"

// Unit for unit: a locale-aware comparison may call different digests equal.
CompareOutcome CompareWithReference(const char16_t* value, const char16_t* reference)
{
    while (*value != u'\0' && *value == *reference) {
        ++value;
        ++reference;
    }
    // Units equal here are both terminators; "ab" against "abc" stops at zero against 'c' and
    // differs.
    return *value == *reference ? kCompareMatch : kCompareDiffer;
}

const char16_t* CompareOutcomeText(CompareOutcome outcome)
{
    return outcome == kCompareMatch ? PELORIN_TEXT_VALUES_MATCH : PELORIN_TEXT_VALUES_DIFFER;
}
