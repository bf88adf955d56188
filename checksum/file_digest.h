// The digest of a named file, and the text the window shows for it.
#ifndef PELORIN_CHECKSUM_FILE_DIGEST_H
#define PELORIN_CHECKSUM_FILE_DIGEST_H

#include <cstdint>

// A digest text is 32 hexadecimal digits and its terminator.
const int kDigestTextSize = 33;

// The file's digest, or why there is none: the name refused or opening
// nothing; a read failing or the file changing while it was read.
enum DigestOutcome : std::uint8_t { kDigestComputed, kDigestInvalidName, kDigestReadFailed };
struct FileDigest {
    DigestOutcome outcome;
    std::uint8_t digest[16]; // the file's digest when computed, zero otherwise
};

void ComputeFileDigest(const char* name, FileDigest* result);

#if defined(_WIN32)
// ComputeFileDigest for a name in UTF-16, as the window hands it over, opened
// by the road name_road.h tells.
void ComputeFileDigestW(const wchar_t* name, FileDigest* result);
#endif

// The text for the MD5 value field: the digest as 32 lowercase hexadecimal
// digits, or the failure text. text: kDigestTextSize units or more.
void FileDigestText(const FileDigest& result, char16_t* text);

#endif
