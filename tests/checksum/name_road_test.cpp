// The road a name takes: by its code page form only where that is exact, and
// never longer than the limit.
#include "checksum/name_road.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A name goes by its code page 936 form only when that form is exact; no
// form of more than 259 characters is opened.
TEST(ChooseNameRoad, Cases)
{
    const struct {
        int utf16Length;
        int codePageLength;
        bool exact;
        NameRoad road;
        const char* what;
    } cases[] = {
        {0, 0, true, kNameByCodePage, "empty: refused later as ever"},
        {9, 9, true, kNameByCodePage, "plain name"},
        {kFileNameSize - 1, kFileNameSize - 1, true, kNameByCodePage, "259 characters"},
        {kFileNameSize, kFileNameSize, true, kNameTooLong, "260 characters"},
        {kFileNameSize / 2, kFileNameSize, true, kNameTooLong, "Chinese name of 260 bytes, the limit of today"},
        {kFileNameSize / 2 - 1, kFileNameSize - 2, true, kNameByCodePage, "Chinese name of 258 bytes"},
        {9, 0, false, kNameByUtf16, "a look-alike would stand in"},
        {kFileNameSize - 1, 0, false, kNameByUtf16, "259 units without an exact form"},
        {kFileNameSize, 0, false, kNameTooLong, "260 units without an exact form"},
        {32767, 0, false, kNameTooLong, "the longest name"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseNameRoad(c.utf16Length, c.exact, c.codePageLength), c.road) << c.what;
}

#if defined(_WIN32)
// The road a name takes in each ANSI code page a user may have, whatever
// this system's: by the code page only where its form there is exact, and
// under UTF-8 (65001) always by UTF-16, counted in UTF-16 units.
TEST(NameRoadIn, EachCodePage)
{
    const std::wstring chinese(100, L'\x4e2d'); // 中: two bytes in 936, three in UTF-8
    const struct {
        unsigned codePage;
        std::wstring name;
        NameRoad road;
        std::string codePageName; // where it goes by the code page
    } cases[] = {
        {936, L"C:\\a.txt", kNameByCodePage, "C:\\a.txt"},
        {936, L"\x4e2d.txt", kNameByCodePage, "\xd6\xd0.txt"},
        {936, L"\xd55c.txt", kNameByUtf16, ""},     // 한: not in 936
        {936, chinese + chinese, kNameTooLong, ""}, // 400 bytes
        {1252, L"\xe9.txt", kNameByCodePage, "\xe9.txt"},
        {1252, L"\x4e2d.txt", kNameByUtf16, ""},
        {1252, L"\x0101.txt", kNameByUtf16, ""}, // ā: best fit would make it "a"
        {65001, L"C:\\a.txt", kNameByUtf16, ""},
        {65001, chinese, kNameByUtf16, ""}, // 300 bytes in UTF-8, 100 units
        {65001, std::wstring(kFileNameSize, L'a'), kNameTooLong, ""},
    };
    for (const auto& c : cases) {
        char codePageName[2 * kFileNameSize] = {};
        EXPECT_EQ(NameRoadIn(c.codePage, c.name.c_str(), codePageName), c.road)
            << "code page " << c.codePage << ", " << c.name.size() << " units";
        if (c.road == kNameByCodePage) {
            EXPECT_EQ(std::string(codePageName), c.codePageName) << "code page " << c.codePage;
        }
    }
}
#endif

} // namespace
