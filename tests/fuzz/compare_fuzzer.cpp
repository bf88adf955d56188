// The reference comparison: a match exactly when the two texts are the same bytes.
#include "checksum/checksum.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Two texts of at most 32 bytes, as the dialog reads them, split at the first zero byte.
    const std::uint8_t* split = std::find(data, data + size, 0);
    std::vector<char> value(data, split);
    std::vector<char> reference(split == data + size ? split : split + 1, data + size);
    value.resize(std::min<std::size_t>(value.size(), 32));
    reference.resize(std::min<std::size_t>(reference.size(), 32));
    std::replace(reference.begin(), reference.end(), '\0', ' ');
    value.push_back('\0');
    reference.push_back('\0');

    const bool same = std::strlen(value.data()) == std::strlen(reference.data()) &&
                      std::memcmp(value.data(), reference.data(), std::strlen(value.data())) == 0;
    const CompareOutcome outcome = CompareWithReference(value.data(), reference.data());
    if ((outcome == kCompareMatch) != same)
        std::abort();
    if (std::strlen(CompareOutcomeText(outcome)) == 0)
        std::abort();
    return 0;
}
