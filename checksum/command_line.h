// The file name on the command line.
#ifndef PELORIN_CHECKSUM_COMMAND_LINE_H
#define PELORIN_CHECKSUM_COMMAND_LINE_H

// The longest name the system hands over (a command line, a dropped name), in
// UTF-16 units, and its terminator.
const int kLongestNameSize = 32768;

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
