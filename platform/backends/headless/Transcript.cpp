// The transcript's lines.
#include "backends/headless/Transcript.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>

Transcript::Transcript(std::function<void(const std::string&)> sink) : mSink(std::move(sink)) {}

void Transcript::Line(const std::string& line) {
  mSink(line);
}

std::function<void(const std::string&)> FileSink(const std::string& path) {
  int fd = STDERR_FILENO;
  if (!path.empty()) {
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // A file that cannot be opened falls back to standard error, so the transcript still has a
    // place to go.
    if (fd < 0) fd = STDERR_FILENO;
  }
  return [fd](const std::string& line) {
    std::string text = line + "\n";
    const char* at = text.data();
    size_t left = text.size();
    // write may take only part of the line, so the rest is offered again; an error or a zero drops
    // what is left.
    while (left > 0) {
      ssize_t written = write(fd, at, left);
      if (written <= 0) return;
      at += written;
      left -= static_cast<size_t>(written);
    }
  };
}
