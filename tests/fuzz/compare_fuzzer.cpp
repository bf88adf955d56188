// The reference comparison: a match exactly when the two texts are the same
// UTF-16 units, as the window reads them, or the same bytes; and the message
// for it the one that says so. The rule and the messages are written here
// again, plainly, as the oracle.
#include "checksum/checksum.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// MD5 校验值与参照值相同！ and MD5 校验值与参照值不同！, in UTF-16 and in code page 936.
const std::u16string kSame = u"MD5 \u6821\u9A8C\u503C\u4E0E\u53C2\u7167\u503C\u76F8\u540C\uFF01";
const std::u16string kDifferent = u"MD5 \u6821\u9A8C\u503C\u4E0E\u53C2\u7167\u503C\u4E0D\u540C\uFF01";
const std::string kSameBytes = "MD5 \xD0\xA3\xD1\xE9\xD6\xB5\xD3\xEB\xB2\xCE\xD5\xD5\xD6\xB5\xCF\xE0\xCD\xAC\xA3\xA1";
const std::string kDifferentBytes =
    "MD5 \xD0\xA3\xD1\xE9\xD6\xB5\xD3\xEB\xB2\xCE\xD5\xD5\xD6\xB5\xB2\xBB\xCD\xAC\xA3\xA1";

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
    const CompareOutcome outcome = CompareWithReference(value.data(), reference.data());
    if ((outcome == kCompareMatch) != same || CompareOutcomeTextUtf16(outcome) != (same ? kSame : kDifferent) ||
        CompareOutcomeText(outcome) != (same ? kSameBytes : kDifferentBytes))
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
    return 0;
}
