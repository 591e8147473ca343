// What a read saw of a file, so that what was made of its bytes (a parsed
// nib, a bundle's property list) can be used again while the file is still
// the one that was read, at the price of one stat instead of a read and a
// parse.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

#include "CheckedFile.h"

struct FileSnapshot {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  struct timespec modified {};
  struct timespec changed {};
  // The file last changed before the clock tick in which it was read, so
  // that any later change gives it other times. A file changed within the
  // tick of its read could change again unseen: its snapshot never matches.
  bool settled = false;
};

// ReadCheckedFile, noting the file as its fstat saw it.
CheckedRead ReadCheckedFileNoting(const char* path, size_t maxBytes, std::string& bytes,
                                  FileSnapshot* seen);
// True when path names, by one stat, the very file the settled snapshot saw,
// unchanged since.
bool FileStillAsSeen(const char* path, const FileSnapshot& seen);
