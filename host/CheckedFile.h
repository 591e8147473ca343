// Reading a file whole without ever blocking: the one way the platform reads
// the files it meets (property lists, PkgInfo, strings tables, nibs, images,
// the files of /proc). Whatever another user has put in a file's place (a
// FIFO, a socket, a device, a folder) is refused without a read.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

enum class CheckedRead {
  kRead,        // bytes hold the whole file
  kNotOpened,   // open failed; errno says why
  kNotRegular,  // a FIFO, socket, device or folder in the file's place
  kTooLarge,    // the file holds more than the bound
  kFailed,      // a read failed; errno says why
};

// Opens path non-blocking, checks through fstat that it is a regular file no
// larger than maxBytes, and reads it whole into bytes. A file whose size the
// system does not know beforehand (those of /proc) is read up to the bound.
// bytes is left empty unless the answer is kRead.
CheckedRead ReadCheckedFile(const char* path, size_t maxBytes, std::string& bytes);
// The same, with what its fstat saw of the file (set when the answer is
// kRead, kNotRegular or kTooLarge).
CheckedRead ReadCheckedFileSeen(const char* path, size_t maxBytes, std::string& bytes,
                                struct stat* status);
// The same for a name relative to an open folder, as openat takes it.
CheckedRead ReadCheckedFileAt(int folder, const char* name, size_t maxBytes, std::string& bytes);
// The first maxBytes of the file at most, for a file whose tail does not
// matter (a long command line): a longer file is no error.
CheckedRead ReadCheckedPrefixAt(int folder, const char* name, size_t maxBytes, std::string& bytes);
