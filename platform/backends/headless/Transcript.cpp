// The transcript's lines and the quoting of the texts in them.
#include "backends/headless/Transcript.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "Unicode.h"

// Each escape written here is one that ParsePath in Script.cpp reads, so a quoted text can be
// copied from a transcript into a script.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = host::UTF8SequenceLength(text, i);
    // A sequence of several bytes is copied whole; the switch below sees single bytes only.
    if (length > 1) {
      out.append(text, i, length);
      i += length;
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // A byte of 0x80 or above that gets here belongs to no longer sequence, so it is written
        // as hex, as DEL is.
        if (c < 0x20 || c >= 0x7F) {
          // Room for the backslash, the x, two digits and the closing zero.
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  return out + "\"";
}

Transcript::Transcript(std::function<void(const std::string&)> sink) : mSink(std::move(sink)) {}

void Transcript::Line(const std::string& line) {
  mSink(line);
}

std::function<void(const std::string&)> FileSink(const std::string& path) {
  int fd = STDERR_FILENO;
  if (!path.empty()) {
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // A file that cannot be opened sends the lines to standard error instead of losing them.
    if (fd < 0) fd = STDERR_FILENO;
  }
  // The descriptor is captured by value and stays open between lines, so later lines follow
  // earlier ones.
  return [fd](const std::string& line) {
    std::string text = line + "\n";
    const char* at = text.data();
    size_t left = text.size();
    // One write may take only part of the line, so the rest is offered again; an error drops what
    // is left of that line.
    while (left > 0) {
      ssize_t written = write(fd, at, left);
      if (written <= 0) return;
      at += written;
      left -= static_cast<size_t>(written);
    }
  };
}
