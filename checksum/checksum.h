// The operations behind the dialog's commands, free of any window code.
#ifndef PELORIN_CHECKSUM_CHECKSUM_H
#define PELORIN_CHECKSUM_CHECKSUM_H

#include <cstdint>

// The texts the operations give for their outcomes, in UTF-16 as the window
// shows them, which reads right whatever the system's code page for
// non-Unicode programs is. They stand here, once, and not in a string table
// of pelorin.rc: the operations are standard C++, built and tested natively
// too, where no resource can be loaded; the scripts and tests that look for
// them read them here (scripts/lib/program_sources.py).
// 文件名无效
#define PELORIN_UTF16_INVALID_FILE_NAME u"\u6587\u4EF6\u540D\u65E0\u6548"
// 读取文件失败
#define PELORIN_UTF16_READ_FAILED u"\u8BFB\u53D6\u6587\u4EF6\u5931\u8D25"
// MD5 校验值与参照值相同！
#define PELORIN_UTF16_VALUES_MATCH u"MD5 \u6821\u9A8C\u503C\u4E0E\u53C2\u7167\u503C\u76F8\u540C\uFF01"
// MD5 校验值与参照值不同！
#define PELORIN_UTF16_VALUES_DIFFER u"MD5 \u6821\u9A8C\u503C\u4E0E\u53C2\u7167\u503C\u4E0D\u540C\uFF01"

// A file name holds at most 259 characters and its terminator: 260 units of
// its buffer, bytes for an ANSI name, UTF-16 units for a name the window holds.
const int kFileNameSize = 260;
// A digest text is 32 hexadecimal digits and its terminator.
const int kDigestTextSize = 33;
// The longest name the system hands over (a command line, a dropped name), in
// UTF-16 units, and its terminator.
const int kLongestNameSize = 32768;

// What a computation came to: the file's digest, or why there is none (the
// name refused or opening nothing; a read failing or the file changing).
enum DigestOutcome : std::uint8_t { kDigestComputed, kDigestInvalidName, kDigestReadFailed };
struct FileDigest {
    DigestOutcome outcome;
    std::uint8_t digest[16]; // the file's digest when computed, zero otherwise
};

void ComputeFileDigest(const char* name, FileDigest* result);

// Names travel in UTF-16, as the system keeps them: the command line, a dropped
// name, the file-open dialog's and the fields'. The copy in the system's ANSI
// code page (936 on a Chinese Windows) that the system hands an ANSI program
// turns a character that code page lacks into a look-alike or "?", which may
// name another file, or none.
//
// How a name the system hands over in UTF-16 is opened. A name that the ANSI
// code page holds exactly goes by its form in that code page, as a typed ANSI
// name does, limits included; any other goes by its UTF-16 form, never by a
// look-alike. Either form longer than 259 characters is refused.
enum NameRoad : std::uint8_t { kNameTooLong, kNameByCodePage, kNameByUtf16 };
NameRoad ChooseNameRoad(int utf16Length, bool convertsExactly, int codePageLength);

#if defined(_WIN32)
// The road of a name in UTF-16 where the ANSI code page is codePage
// (GetACP()); where it goes by the code page, its form there, ended, is in
// codePageName (2 * kFileNameSize bytes).
NameRoad NameRoadIn(unsigned codePage, const wchar_t* name, char* codePageName);

// ComputeFileDigest for a name in UTF-16, as the window hands it over.
void ComputeFileDigestW(const wchar_t* name, FileDigest* result);
#endif

// The text for the MD5 value field: the digest as 32 lowercase hexadecimal
// digits, or the failure text. text: 33 units or more.
void FileDigestText(const FileDigest& result, char16_t* text);

enum CompareOutcome : std::uint8_t { kCompareMatch, kCompareDiffer };

// Match only when the two texts are the same UTF-16 units.
CompareOutcome CompareWithReference(const char16_t* value, const char16_t* reference);
const char16_t* CompareOutcomeText(CompareOutcome outcome);

// The file name from the command line in UTF-16, all zero until
// ExtractCommandLineFile runs.
extern char16_t g_szCmdLineFile[kLongestNameSize];

// The tail of a whole process command line: what follows the program's name
// (quoted: up to the next quote; otherwise up to the first unit of 0x20 or
// less) and the units 0x01 to 0x20 after it.
const char16_t* CommandLineTail(const char16_t* commandLine);

// The whole tail is one name, every double quote removed, never cut.
void ExtractCommandLineFile(const char16_t* tail);

#endif
