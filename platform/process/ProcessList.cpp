// Reading /proc with plain checked system calls: a process may end at any
// moment, so every call can fail, and a failure only means "skip it".
#include "process/ProcessList.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <string_view>

#include "CheckedFile.h"

namespace {

// Bounds of what is read of a process: its stat line is short; of its
// command line only the start is needed to find a script.
constexpr size_t kStatMaxBytes = 4096;
constexpr size_t kStatusMaxBytes = 16 << 10;
constexpr size_t kCommandLinePrefixBytes = 128 << 10;
constexpr size_t kShortNameMaxBytes = 64;

// Closes a descriptor at the end of a scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : mFd(fd) {}
  ~Descriptor() {
    if (mFd >= 0) close(mFd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return mFd; }

 private:
  int mFd;
};

// A process ID from a /proc entry's name; 0 for any other entry.
pid_t PidFromName(const char* name) {
  if (name[0] < '1' || name[0] > '9') return 0;
  char* end;
  errno = 0;
  long value = std::strtol(name, &end, 10);
  if (*end != '\0' || errno != 0 || value <= 0 || value > 0x7FFFFFFF) return 0;
  return static_cast<pid_t>(value);
}

// The target of a link relative to folder; empty when it cannot be read.
std::string ReadLinkAt(int folder, const char* name) {
  char buffer[4096];
  ssize_t length = readlinkat(folder, name, buffer, sizeof buffer);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return {};
  return std::string(buffer, static_cast<size_t>(length));
}

// The fields of a stat line after the command name (which may hold blanks
// and parentheses itself), the state first.
bool SplitStat(std::string_view line, std::vector<std::string_view>* fields) {
  size_t close = line.rfind(')');
  if (close == std::string_view::npos) return false;
  std::string_view rest = line.substr(close + 1);
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\n')) ++i;
    size_t start = i;
    while (i < rest.size() && rest[i] != ' ' && rest[i] != '\n') ++i;
    if (i > start) fields->push_back(rest.substr(start, i - start));
  }
  return fields->size() > 20;
}

unsigned long long Number(std::string_view field) {
  unsigned long long value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return value;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

// Whether the "Uid:" line of a status text names user first.
bool RealUserIs(std::string_view status, uid_t user) {
  size_t at = status.find("\nUid:");
  if (at == std::string_view::npos) return false;
  at += 5;
  while (at < status.size() && (status[at] == '\t' || status[at] == ' ')) ++at;
  size_t end = at;
  while (end < status.size() && status[end] >= '0' && status[end] <= '9') ++end;
  return end > at && Number(status.substr(at, end - at)) == user;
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

// The words of a command line; a word that the prefix cuts short is left out.
std::vector<std::string> CommandWords(const std::string& bytes, bool cut) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\0', start);
    if (end == std::string::npos) {
      if (!cut) words.push_back(bytes.substr(start));
      break;
    }
    words.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// The real path of a regular file named by word, a relative word taken in
// the folder `base`; empty when it names no regular file. The file is only
// looked at (O_PATH), never opened for reading, so nothing in its place can
// block; the kernel resolves every link on the way.
std::string ResolvedFile(int base, const std::string& word) {
  Descriptor file(openat(base, word.c_str(), O_PATH | O_CLOEXEC));
  if (file.get() < 0) return {};
  struct stat status;
  if (fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  std::string self = "/proc/self/fd/" + std::to_string(file.get());
  return ReadLinkAt(AT_FDCWD, self.c_str());
}

// For an interpreter: the bundle of its script, the first argument that
// names a regular file, resolved against the process's own working folder.
std::string ScriptBundle(int processFolder) {
  std::string bytes;
  if (ReadCheckedPrefixAt(processFolder, "cmdline", kCommandLinePrefixBytes, bytes) !=
      CheckedRead::kRead)
    return {};
  std::vector<std::string> words = CommandWords(bytes, bytes.size() == kCommandLinePrefixBytes);
  Descriptor cwd(openat(processFolder, "cwd", O_PATH | O_DIRECTORY | O_CLOEXEC));
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word.empty() || word[0] == '-') continue;
    if (word[0] != '/' && cwd.get() < 0) continue;
    std::string path = ResolvedFile(word[0] == '/' ? AT_FDCWD : cwd.get(), word);
    if (!path.empty()) return BundleAroundProgram(path);
  }
  return {};
}

}  // namespace

bool ReadProcessSnapshot(std::vector<pid_t>* pids) {
  pids->clear();
  Descriptor proc(open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (proc.get() < 0) return false;
  int listing = dup(proc.get());
  if (listing < 0) return false;
  DIR* dir = fdopendir(listing);
  if (dir == nullptr) {
    close(listing);
    return false;
  }
  uid_t user = getuid();
  bool ok = true;
  try {
    while (struct dirent* entry = readdir(dir)) {
      pid_t pid = PidFromName(entry->d_name);
      if (pid == 0) continue;
      // A process's folder belongs to the user it acts as, which rules out
      // most of the others' at the cost of one look; one that ended since
      // the listing began is simply not found.
      struct stat status;
      if (fstatat(proc.get(), entry->d_name, &status, 0) != 0 || status.st_uid != user) continue;
      std::string text, name = std::string(entry->d_name) + "/status";
      if (ReadCheckedFileAt(proc.get(), name.c_str(), kStatusMaxBytes, text) !=
              CheckedRead::kRead ||
          !RealUserIs(text, user))
        continue;
      pids->push_back(pid);
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  closedir(dir);
  if (!ok) {
    pids->clear();
    return false;
  }
  // /proc lists in ascending order already; a sort costs nothing then.
  for (size_t i = 1; i < pids->size(); ++i) {
    if ((*pids)[i - 1] > (*pids)[i]) {
      std::sort(pids->begin(), pids->end());
      break;
    }
  }
  return true;
}

bool ReadProcessFacts(pid_t pid, bool wantShortName, ProcessFacts* facts) {
  std::string folderPath = "/proc/" + std::to_string(pid);
  // Everything below is read through this one folder: should the ID be
  // taken by a new process meanwhile, the reads fail instead of mixing the two.
  Descriptor folder(open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return false;
  struct stat status;
  if (fstat(folder.get(), &status) != 0 || status.st_uid != getuid()) return false;
  // The folder's owner is the user the process acts as; its real user is
  // told only by its status ("Uid:" real, effective, saved, file system).
  std::string text;
  if (ReadCheckedFileAt(folder.get(), "status", kStatusMaxBytes, text) != CheckedRead::kRead ||
      !RealUserIs(text, getuid()))
    return false;

  std::string line;
  if (ReadCheckedFileAt(folder.get(), "stat", kStatMaxBytes, line) != CheckedRead::kRead) {
    return false;
  }
  std::vector<std::string_view> fields;
  if (!SplitStat(line, &fields)) return false;
  // A process that has ended but is not yet reaped counts as gone.
  if (fields[0] == "Z" || fields[0] == "X" || fields[0] == "x") return false;
  // Fields from the state on: ppid 1, utime 11, stime 12, starttime 19, vsize 20.
  facts->parent = static_cast<pid_t>(Number(fields[1]));
  facts->cpuTicks = Number(fields[11]) + Number(fields[12]);
  facts->startTicks = Number(fields[19]);
  facts->virtualSize = Number(fields[20]);

  facts->program = ReadLinkAt(folder.get(), "exe");
  // A replaced or deleted executable still names where it was.
  static const std::string kDeleted = " (deleted)";
  std::string& program = facts->program;
  if (program.size() > kDeleted.size() &&
      program.compare(program.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0) {
    program.resize(program.size() - kDeleted.size());
  }
  facts->bundle = BundleAroundProgram(program);
  if (facts->bundle.empty() && !program.empty() && IsInterpreter(program)) {
    facts->bundle = ScriptBundle(folder.get());
  }
  facts->shortName.clear();
  if (wantShortName && ReadCheckedFileAt(folder.get(), "comm", kShortNameMaxBytes,
                                         facts->shortName) == CheckedRead::kRead) {
    if (!facts->shortName.empty() && facts->shortName.back() == '\n') facts->shortName.pop_back();
  }
  // The process may have ended while it was being read.
  struct stat still;
  return fstatat(folder.get(), "stat", &still, 0) == 0;
}

std::string BundleAroundProgram(const std::string& path) {
  static const std::string kMacOS = "/Contents/MacOS/";
  size_t at = path.rfind(kMacOS);
  if (at == std::string::npos || at == 0 || at + kMacOS.size() >= path.size()) return {};
  return path.substr(0, at);
}
