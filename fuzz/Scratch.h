// A scratch folder for the targets that must hand their input to a reader as
// a file: made once per process under $TMPDIR (or /tmp) and removed at exit.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

// Never destroyed: the exit handler that removes the folder needs its name.
inline const std::string& FuzzScratchFolder() {
  static const std::string& folder = *new std::string([] {
    const char* tmp = getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/velmara-fuzz.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) abort();
    atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(FuzzScratchFolder(), ignored);
    });
    return pattern;
  }());
  return folder;
}

// Replaces the file with one holding the bytes; aborts when it cannot, as a
// run that silently fuzzed nothing would be worse than none. A new file each
// time, not a truncated one: ext4 flushes a file rewritten after truncation
// when it is closed, which would slow every run down to the disk's pace.
inline void FuzzWriteFile(const std::string& path, std::string_view bytes) {
  unlink(path.c_str());
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) abort();
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) abort();
    done += static_cast<size_t>(wrote);
  }
  close(fd);
}
