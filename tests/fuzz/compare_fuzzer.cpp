// The reference comparison: a match exactly when the two texts are the same
// UTF-16 units, as the window reads them; and the message for it the one that
// says so. The rule and the messages are written here again, plainly, as the
// oracle.
#include "checksum/compare.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// MD5 校验值与参照值相同！ and MD5 校验值与参照值不同！
const std::u16string kSame = u"MD5 \u6821\u9A8C\u503C\u4E0E\u53C2\u7167\u503C\u76F8\u540C\uFF01";
const std::u16string kDifferent = u"MD5 \u6821\u9A8C\u503C\u4E0E\u53C2\u7167\u503C\u4E0D\u540C\uFF01";

// Two texts of at most 32 units, as the window reads them, split at the first zero unit.
void CheckComparison(const char16_t* units, std::size_t count)
{
    const char16_t* split = std::find(units, units + count, u'\0');
    std::vector<char16_t> value(units, split);
    std::vector<char16_t> reference(split == units + count ? split : split + 1, units + count);
    value.resize(std::min<std::size_t>(value.size(), 32));
    reference.resize(std::min<std::size_t>(reference.size(), 32));
    std::replace(reference.begin(), reference.end(), u'\0', u' ');
    const bool same = value == reference;
    value.push_back(u'\0');
    reference.push_back(u'\0');
    const CompareOutcome outcome = CompareWithReference(value.data(), reference.data());
    if ((outcome == kCompareMatch) != same || CompareOutcomeText(outcome) != (same ? kSame : kDifferent))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<char16_t> units(size / 2);
    if (!units.empty())
        std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
    CheckComparison(units.data(), units.size());
    return 0;
}
