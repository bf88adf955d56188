#include "checksum/file_digest.h"
#include "checksum/name_road.h"
#include "checksum/open_named_file.h"
#include "checksum/texts.h"
#include "checksum/time_slice.h"
#include "digest/md5.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#endif

namespace {

const int kChunkSize = 512;
// The stream reads ahead in large pieces; the program still asks for 512 bytes at a time.
const int kStreamBufferSize = 64 * 1024;

// Only regular files are digested. A directory opens on Linux (only its first
// read fails); a device or pipe may block or never end.
bool IsRegularFile(std::FILE* stream)
{
#if defined(_WIN32)
    struct _stat64 status;
    return _fstat64(_fileno(stream), &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat status;
    return fstat(fileno(stream), &status) == 0 && S_ISREG(status.st_mode);
#endif
}

// Whether a name may be opened: not empty and, on Linux, where opening a FIFO
// waits for a writer, of a file by its type before the open too (Windows opens
// pipes and devices at once; the stream's type is checked after the open).
bool MayOpen(const char* name)
{
    if (name[0] == '\0')
        return false;
#if defined(_WIN32)
    return true;
#else
    struct stat status;
    return stat(name, &status) != 0 || S_ISREG(status.st_mode);
#endif
}

// What tells that a file changed while it was read: its size and the time of
// its last write, to the file system's finest unit. Some files report size 0
// and still deliver bytes (Linux's /proc files); they only count as changed
// when what they report changes.
struct FileState {
    std::uint64_t size;
    std::uint64_t lastWrite;
};

bool ReadFileState(std::FILE* stream, FileState* state)
{
#if defined(_WIN32)
    // Not GetFileInformationByHandle, which may return partial information on
    // a network redirector (so says its documentation), zeros that would
    // compare equal before and after: each of these gives its value or fails.
    // A file system that keeps no time of last write gives 0, and then the
    // size alone tells.
    // The C runtime hands the stream's handle over as an integer.
    const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))); // NOLINT(performance-no-int-to-ptr)
    LARGE_INTEGER size;
    FILETIME lastWrite;
    if (!GetFileSizeEx(file, &size) || !GetFileTime(file, nullptr, nullptr, &lastWrite))
        return false;
    state->size = static_cast<std::uint64_t>(size.QuadPart);
    state->lastWrite = static_cast<std::uint64_t>(lastWrite.dwHighDateTime) << 32 | lastWrite.dwLowDateTime;
#else
    struct stat status;
    if (fstat(fileno(stream), &status) != 0)
        return false;
    state->size = static_cast<std::uint64_t>(status.st_size);
    state->lastWrite = static_cast<std::uint64_t>(status.st_mtim.tv_sec) * 1000000000u +
                       static_cast<std::uint64_t>(status.st_mtim.tv_nsec);
#endif
    return true;
}

// A file that was cut, grew or was rewritten while it was read gave bytes it
// never held as a whole. The open's share mode keeps Windows programs from
// writing it; this catches the writers that share modes do not stop: a
// machine writing through an NFS mount, and Linux processes under Wine.
bool StayedTheSame(std::FILE* stream, const FileState& before)
{
    FileState after;
    return ReadFileState(stream, &after) && after.size == before.size && after.lastWrite == before.lastWrite;
}

// Closing a stream that was only read loses nothing, whatever fclose reports.
void CloseReadStream(std::FILE* stream)
{
    (void)std::fclose(stream);
}

void Fail(DigestOutcome outcome, FileDigest* result)
{
    result->outcome = outcome;
    std::memset(result->digest, 0, sizeof result->digest);
}

// Digests the whole of an open stream (none: the name opened nothing) and
// closes it.
void DigestStream(std::FILE* stream, FileDigest* result)
{
    if (stream == nullptr) {
        Fail(kDigestInvalidName, result);
        return;
    }
    if (!IsRegularFile(stream)) {
        CloseReadStream(stream);
        Fail(kDigestInvalidName, result);
        return;
    }
    // Where the larger buffer is refused, the stream keeps its own.
    char streamBuffer[kStreamBufferSize];
    (void)std::setvbuf(stream, streamBuffer, _IOFBF, sizeof streamBuffer);

    FileState before;
    bool readWell = ReadFileState(stream, &before);
    std::uint8_t chunk[kChunkSize];
    Md5Context context;
    Md5Init(&context);
    while (readWell) {
        const std::size_t n = std::fread(chunk, 1, kChunkSize, stream);
        if (std::ferror(stream)) {
            // Never show the digest of part of a file.
            readWell = false;
            break;
        }
        Md5Append(&context, chunk, static_cast<std::int32_t>(n));
#if !defined(PELORIN_WITHOUT_PAUSE)
        YieldTimeSlice();
#endif
        if (std::feof(stream)) {
            readWell = StayedTheSame(stream, before);
            break;
        }
    }
    if (!readWell) {
        CloseReadStream(stream);
        Fail(kDigestReadFailed, result);
        return;
    }
    Md5Finish(&context, result->digest);
    CloseReadStream(stream);
    result->outcome = kDigestComputed;
}

void CopyText(char16_t* text, const char16_t* from)
{
    std::char_traits<char16_t>::copy(text, from, std::char_traits<char16_t>::length(from) + 1);
}

} // namespace

void ComputeFileDigest(const char* name, FileDigest* result)
{
    if (!MayOpen(name)) {
        Fail(kDigestInvalidName, result);
        return;
    }
    DigestStream(OpenNamedFile(name), result);
}

void FileDigestText(const FileDigest& result, char16_t* text)
{
    if (result.outcome == kDigestInvalidName) {
        CopyText(text, PELORIN_TEXT_INVALID_FILE_NAME);
        return;
    }
    if (result.outcome == kDigestReadFailed) {
        CopyText(text, PELORIN_TEXT_READ_FAILED);
        return;
    }
    static const char kHexDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < 16; ++i) {
        text[2 * i] = static_cast<char16_t>(kHexDigits[result.digest[i] >> 4]);
        text[2 * i + 1] = static_cast<char16_t>(kHexDigits[result.digest[i] & 15]);
    }
    text[32] = u'\0';
}

#if defined(_WIN32)
void ComputeFileDigestW(const wchar_t* name, FileDigest* result)
{
    // Room for every name of up to 259 characters, each up to two bytes.
    char szCodePageName[2 * kFileNameSize] = {};
    switch (NameRoadIn(GetACP(), name, szCodePageName)) {
    case kNameByCodePage:
        ComputeFileDigest(szCodePageName, result);
        break;
    case kNameByUtf16:
        DigestStream(OpenNamedFile(name), result);
        break;
    case kNameTooLong:
        Fail(kDigestInvalidName, result);
        break;
    }
}
#endif
