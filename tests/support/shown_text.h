// The MD5 value field's text for a named file, as the window shows it, and the
// program's texts as the cases compare them.
#ifndef PELORIN_TESTS_SUPPORT_SHOWN_TEXT_H
#define PELORIN_TESTS_SUPPORT_SHOWN_TEXT_H

#include "checksum/file_digest.h"
#include "checksum/texts.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <string>

namespace test_support {

#if defined(_WIN32)
// One of the program's own texts (checksum/texts.h), as the window shows it.
inline std::wstring Shown(const char16_t* text)
{
    return reinterpret_cast<const wchar_t*>(text);
}
#endif

// The lowest descriptor number that is free. A stream or descriptor left open
// takes it, so a call that leaves one open changes it. POSIX promises the
// lowest; Microsoft's C runtime documents no order and takes the first free
// entry of its table (Wine's too); were it ever to take another, the answer
// would change at every call and fail every check loudly, never pass a leak.
inline int LowestFreeDescriptor()
{
    int lowest = -1;
#if defined(_WIN32)
    const int descriptor = _open("NUL", _O_RDONLY);
    if (descriptor >= 0) {
        lowest = descriptor;
        _close(descriptor);
    }
#else
    const int descriptor = open("/dev/null", O_RDONLY);
    if (descriptor >= 0) {
        lowest = descriptor;
        close(descriptor);
    }
#endif
    return lowest;
}

// A text of the window's (UTF-16) in UTF-8, as the cases compare and print it.
inline std::string Utf8(const std::u16string& text)
{
    std::string utf8;
    // The texts are the digest's digits and the program's own, all in the Basic
    // Multilingual Plane: one, two or three bytes a unit.
    for (const char16_t unit : text) {
        if (unit < 0x80) {
            utf8 += static_cast<char>(unit);
        } else if (unit < 0x800) {
            utf8 += static_cast<char>(0xC0 | (unit >> 6));
            utf8 += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            utf8 += static_cast<char>(0xE0 | (unit >> 12));
            utf8 += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return utf8;
}

// The MD5 value field's text for a named file, as the window shows it (in
// UTF-8 here), for a name in the ANSI code page (a name of bytes) or as the
// window hands it over (UTF-16). Every road lets go of what it opened, so
// each computation also checks that it left no stream open.
inline std::string ShownText(const FileDigest& digest)
{
    char16_t text[kDigestTextSize] = {};
    FileDigestText(digest, text);
    return Utf8(text);
}
inline std::string DigestText(const std::string& name)
{
    FileDigest digest;
    const int freeBefore = LowestFreeDescriptor();
    ComputeFileDigest(name.c_str(), &digest);
    EXPECT_EQ(LowestFreeDescriptor(), freeBefore) << "a stream left open for " << name;
    return ShownText(digest);
}
#if defined(_WIN32)
inline std::string DigestText(const std::wstring& name)
{
    FileDigest digest;
    const int freeBefore = LowestFreeDescriptor();
    ComputeFileDigestW(name.c_str(), &digest);
    EXPECT_EQ(LowestFreeDescriptor(), freeBefore) << "a stream left open";
    return ShownText(digest);
}
#endif
// The failure texts as DigestText gives them.
inline const std::string kInvalidNameText = Utf8(PELORIN_TEXT_INVALID_FILE_NAME);
inline const std::string kReadFailedText = Utf8(PELORIN_TEXT_READ_FAILED);

} // namespace test_support

#endif
