/*
 * Scans the command line of each numbered folder in /proc for given words, once or repeatedly
 * until none matches; an unreadable /proc counts as no match.
 */
#include "support/WorldProcesses.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/Waiting.h"

namespace support {

bool AnyRuns(const std::vector<std::string>& words) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    std::string name = entry.path().filename();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    std::ifstream file(entry.path() / "cmdline", std::ios::binary);
    std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Arguments end in a null byte: "/bin/sh\0game\0" gives the word at 0 to 7, then starts again
    // at 8. An empty command line, as of a process already gone, matches nothing.
    for (size_t start = 0; start < line.size();) {
      size_t end = std::min(line.find('\0', start), line.size());
      if (std::find(words.begin(), words.end(), line.substr(start, end - start)) != words.end())
        return true;
      start = end + 1;
    }
  }
  return false;
}

bool WaitUntilNoneRuns(const std::vector<std::string>& words, std::chrono::milliseconds patience) {
  return WaitUntil([&] { return !AnyRuns(words); }, patience, std::chrono::milliseconds(5));
}

}  // namespace support
