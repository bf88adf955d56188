// The compare of the computed digest with the reference the user pastes.
#ifndef PELORIN_CHECKSUM_COMPARE_H
#define PELORIN_CHECKSUM_COMPARE_H

#include <cstdint>

enum CompareOutcome : std::uint8_t { kCompareMatch, kCompareDiffer };

// Match only when the two texts are the same UTF-16 units.
CompareOutcome CompareWithReference(const char16_t* value, const char16_t* reference);
const char16_t* CompareOutcomeText(CompareOutcome outcome);

#endif
