#include "process/ProcessList.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::string ReadLink(const std::string& path) {
  std::string buffer(4096, '\0');
  ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
  if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return {};
  buffer.resize(static_cast<size_t>(length));
  return buffer;
}

std::vector<std::string> CommandLine(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> words;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    words.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// Programs that run a script named among their arguments.
bool IsInterpreter(const std::string& program) {
  std::string name = program.substr(program.rfind('/') + 1);
  static const char* const kExact[] = {"sh",  "bash",    "dash", "zsh",  "ksh",   "mksh",
                                       "ash", "busybox", "env",  "node", "nodejs"};
  for (const char* exact : kExact) {
    if (name == exact) return true;
  }
  // Versioned names: python3, python3.11, perl5.36, ruby3.1, lua5.4, tclsh8.6.
  static const char* const kPrefix[] = {"python", "perl", "ruby", "lua", "tclsh", "php"};
  for (const char* prefix : kPrefix) {
    std::string start = prefix;
    if (name.compare(0, start.size(), start) == 0) {
      bool versionOnly = true;
      for (size_t i = start.size(); i < name.size(); ++i) {
        if (!((name[i] >= '0' && name[i] <= '9') || name[i] == '.')) versionOnly = false;
      }
      if (versionOnly) return true;
    }
  }
  return false;
}

bool IsFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::string BundleAroundProgram(const std::string& path) {
  static const std::string kMacOS = "/Contents/MacOS/";
  size_t at = path.rfind(kMacOS);
  if (at == std::string::npos || at == 0 || at + kMacOS.size() >= path.size()) return {};
  return path.substr(0, at);
}

std::string ProcessBundlePath(pid_t pid, std::string* program) {
  std::string base = "/proc/" + std::to_string(pid);
  std::string executable = ReadLink(base + "/exe");
  // A replaced or deleted executable still names where it was.
  static const std::string kDeleted = " (deleted)";
  if (executable.size() > kDeleted.size() &&
      executable.compare(executable.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0) {
    executable.resize(executable.size() - kDeleted.size());
  }
  std::vector<std::string> words = CommandLine(pid);
  if (executable.empty() && !words.empty() && !words[0].empty() && words[0][0] == '/') {
    // Another user's process: its executable cannot be read, its command line can.
    executable = words[0];
  }
  if (program != nullptr) *program = executable;
  if (executable.empty()) return {};
  std::string bundle = BundleAroundProgram(executable);
  if (!bundle.empty() || !IsInterpreter(executable)) return bundle;

  // The script is the first argument that names an existing file.
  std::string cwd = ReadLink(base + "/cwd");
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word.empty()) continue;
    std::string path = word[0] == '/' ? word : cwd.empty() ? std::string() : cwd + "/" + word;
    if (path.empty() || !IsFile(path)) continue;
    return BundleAroundProgram(path);
  }
  return {};
}
