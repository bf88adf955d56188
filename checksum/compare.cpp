/*
 * Compares a value text with a reference text, both zero-terminated, and turns the outcome into
 * the user's message, in code page 936 or UTF-16.
 */
#include "checksum/checksum.h"

#include <cstring>

CompareOutcome CompareWithReference(const char* value, const char* reference)
{
    // Byte equality: a locale-aware comparison may call different digests equal.
    return std::strcmp(value, reference) == 0 ? kCompareMatch : kCompareDiffer;
}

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

const char* CompareOutcomeText(CompareOutcome outcome)
{
    return outcome == kCompareMatch ? PELORIN_TEXT_VALUES_MATCH : PELORIN_TEXT_VALUES_DIFFER;
}

const char16_t* CompareOutcomeTextUtf16(CompareOutcome outcome)
{
    return outcome == kCompareMatch ? PELORIN_UTF16_VALUES_MATCH : PELORIN_UTF16_VALUES_DIFFER;
}
