#include "checksum/name_road.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#endif

NameRoad ChooseNameRoad(int utf16Length, bool convertsExactly, int codePageLength)
{
    const int length = convertsExactly ? codePageLength : utf16Length;
    if (length > kFileNameSize - 1)
        return kNameTooLong;
    return convertsExactly ? kNameByCodePage : kNameByUtf16;
}

#if defined(_WIN32)
NameRoad NameRoadIn(unsigned codePage, const wchar_t* name, char* codePageName)
{
    const int length = static_cast<int>(std::char_traits<wchar_t>::length(name));
    // UTF-8 as the ANSI code page (Windows 10 1903 on, where the user picks it)
    // holds every name, but WideCharToMultiByte refuses WC_NO_BEST_FIT_CHARS
    // and lpUsedDefaultChar for it: such a name goes by UTF-16, counted in
    // UTF-16 units, as one the code page lacks does elsewhere.
    if (codePage == CP_UTF8)
        return ChooseNameRoad(length, false, 0);
    BOOL usedDefault = FALSE;
    int converted = 0;
    if (length < kFileNameSize) {
        // Without best fit, a character the ANSI code page lacks is reported, never
        // turned into a look-alike (name_road.h).
        converted = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, name, length + 1, codePageName,
                                        2 * kFileNameSize, nullptr, &usedDefault);
    }
    const bool exact = converted > 0 && !usedDefault;
    return ChooseNameRoad(length, exact, exact ? converted - 1 : 0);
}
#endif
