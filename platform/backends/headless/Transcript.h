// The headless backend's record of everything shown, one stable line a thing.
#pragma once

#include <functional>
#include <string>

class Transcript {
 public:
  // Lines go to the sink; the default writes to TOOLBOX_TRANSCRIPT or standard error.
  explicit Transcript(std::function<void(const std::string&)> sink);
  void Line(const std::string& line);

 private:
  std::function<void(const std::string&)> mSink;
};

// Appends lines to a file (truncated when opened), or standard error when
// path is empty; each line is flushed at once so a crash keeps what came before.
std::function<void(const std::string&)> FileSink(const std::string& path);
