// How a file name the system hands over is opened.
//
// Names travel in UTF-16, as the system keeps them: the command line, a dropped
// name, the file-open dialog's and the fields'. The copy in the system's ANSI
// code page (936 on a Chinese Windows) that the system hands an ANSI program
// turns a character that code page lacks into a look-alike or "?", which may
// name another file, or none. So a name that the ANSI code page holds exactly
// goes by its form in that code page, as a typed ANSI name does, limits
// included; any other goes by its UTF-16 form, never by a look-alike. Either
// form longer than 259 characters is refused.
#ifndef PELORIN_CHECKSUM_NAME_ROAD_H
#define PELORIN_CHECKSUM_NAME_ROAD_H

#include <cstdint>

// A file name holds at most 259 characters and its terminator: 260 units of
// its buffer, bytes for an ANSI name, UTF-16 units for a name the window holds.
const int kFileNameSize = 260;

enum NameRoad : std::uint8_t { kNameTooLong, kNameByCodePage, kNameByUtf16 };
NameRoad ChooseNameRoad(int utf16Length, bool convertsExactly, int codePageLength);

#if defined(_WIN32)
// The road of a name in UTF-16 where the ANSI code page is codePage
// (GetACP()); where it goes by the code page, its form there, ended, is in
// codePageName (2 * kFileNameSize bytes).
NameRoad NameRoadIn(unsigned codePage, const wchar_t* name, char* codePageName);
#endif

#endif
