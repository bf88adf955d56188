// File names in the ANSI code page: what the system hands an ANSI program, and
// how long the program holds a name to be.
#ifndef PELORIN_TESTS_SUPPORT_NAMES_H
#define PELORIN_TESTS_SUPPORT_NAMES_H
#if defined(_WIN32)

#include <windows.h>

#include <string>
#include <vector>

namespace test_support {

inline std::wstring Quoted(const std::wstring& text)
{
    return L"\"" + text + L"\"";
}

// What Windows hands an ANSI program for a name of up to a thousand
// characters, and its bytes: the ANSI code page's best fit, in which a
// character the code page lacks becomes a look-alike or "?".
inline std::wstring BestFit(const std::wstring& name, std::string* bytes = nullptr)
{
    char ansi[4096] = {};
    wchar_t back[1024] = {};
    if (name.size() < 1024 && WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, ansi, sizeof ansi, nullptr, nullptr) > 0)
        MultiByteToWideChar(CP_ACP, 0, ansi, -1, back, 1024);
    if (bytes != nullptr)
        *bytes = ansi;
    return back;
}

// A name's bytes in the ANSI code page, where they are that name again; empty
// where the code page lacks one of its characters.
inline std::string AnsiBytes(const std::wstring& name)
{
    std::string bytes;
    return BestFit(name, &bytes) == name ? bytes : std::string();
}

// How long the program holds a name to be (checksum/name_road.h): in bytes where the
// ANSI code page holds each of its characters, converted as the program
// converts it (without best fit), else in UTF-16 units.
inline std::size_t NameLength(const std::wstring& name)
{
    BOOL usedDefault = FALSE;
    const int bytes =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, nullptr, 0, nullptr, &usedDefault);
    return bytes > 0 && !usedDefault ? static_cast<std::size_t>(bytes - 1) : name.size();
}
// A character that no ANSI code page holds but UTF-8 (65001), where every name
// takes the UTF-16 road anyway: runic fehu. A name with it takes that road.
const wchar_t kOutsideEveryCodePage[] = L"\u16A0";

// Names that the ANSI code page lacks, each beside the look-alike the system's
// best fit makes of it: a program that took the look-alike would read the other
// file. Taken from characters that some code page lacks and best fits to an
// ASCII or Chinese one, kept where the system's code page lacks them; none
// where it holds them all (UTF-8, 65001).
struct LookAlike {
    std::wstring name;
    std::wstring bestFit;
};
inline std::vector<LookAlike> LookAlikes()
{
    const wchar_t* const candidates[] = {
        L"cr\u00E2ne.txt",       L"\u00A5.txt",  // yen sign
        L"soft\u00ADhyphen.txt", L"x\u00B2.txt", // superscript two
        L"\u3197.txt",                           // ideographic annotation middle mark
        L"\u0101bc.txt",                         // a with macron
        L"\u0142ad.txt",                         // l with stroke
        L"\uFF21-wide.txt",                      // full-width A
    };
    std::vector<LookAlike> found;
    for (const wchar_t* candidate : candidates) {
        const std::wstring bestFit = BestFit(candidate);
        if (AnsiBytes(candidate).empty() && bestFit != candidate && bestFit.find(L'?') == std::wstring::npos)
            found.push_back({candidate, bestFit});
    }
    return found;
}

} // namespace test_support

#endif
#endif
