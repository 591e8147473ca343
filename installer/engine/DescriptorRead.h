// Reading a file through a descriptor already opened and checked, and
// opening a name below a folder one component at a time without following
// a link anywhere: what is read is what was checked, whatever is renamed
// or swapped meanwhile.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Reads the open file from its start, at most maxBytes (EFBIG past that).
// Answers 0 or an errno value.
int ReadOpenFile(int fd, size_t maxBytes, std::string* bytes);

// Opens the relative path below the folder `dir` with `flags` (O_NOFOLLOW
// and O_CLOEXEC are added), each folder on the way without following a
// link. The descriptor, or -1 with errno set (ELOOP for a link).
int OpenBeneath(int dir, std::string_view path, int flags);
