// The reference comparison: a match exactly when the two texts are the same
// UTF-16 units, as the window reads them, or the same bytes.
#include "checksum/checksum.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Two texts of at most 32 units, as the window reads them, split at the first zero unit.
template <typename Unit>
void CheckComparison(const Unit* units, std::size_t count)
{
    const Unit* split = std::find(units, units + count, Unit(0));
    std::vector<Unit> value(units, split);
    std::vector<Unit> reference(split == units + count ? split : split + 1, units + count);
    value.resize(std::min<std::size_t>(value.size(), 32));
    reference.resize(std::min<std::size_t>(reference.size(), 32));
    std::replace(reference.begin(), reference.end(), Unit(0), Unit(' '));
    const bool same = value == reference;
    value.push_back(Unit(0));
    reference.push_back(Unit(0));
    if ((CompareWithReference(value.data(), reference.data()) == kCompareMatch) != same)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<char16_t> units(size / 2);
    if (!units.empty())
        std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
    CheckComparison(units.data(), units.size());
    CheckComparison(reinterpret_cast<const char*>(data), size);
    if (std::char_traits<char16_t>::length(CompareOutcomeTextUtf16(kCompareMatch)) == 0 ||
        std::char_traits<char16_t>::length(CompareOutcomeTextUtf16(kCompareDiffer)) == 0 ||
        std::strlen(CompareOutcomeText(kCompareMatch)) == 0 || std::strlen(CompareOutcomeText(kCompareDiffer)) == 0)
        std::abort();
    return 0;
}
