// Process Manager over /proc.
#include <Carbon/Processes.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "CFBundleInternal.h"
#include "Faults.h"
#include "files/FileTable.h"
#include "process/ProcessList.h"

namespace {

constexpr UInt32 kUnknown = 0x3F3F3F3F;  // '????'
constexpr UInt32 kLinuxProcess = 1;      // high half of a process's serial number

bool Exists(pid_t pid) {
  struct stat status;
  return stat(("/proc/" + std::to_string(pid)).c_str(), &status) == 0;
}

// The smallest process ID above after; 0 when there is none.
pid_t NextPid(pid_t after) {
  DIR* dir = opendir("/proc");
  if (dir == nullptr) return 0;
  pid_t best = 0;
  while (struct dirent* entry = readdir(dir)) {
    char* end;
    long value = std::strtol(entry->d_name, &end, 10);
    if (*end != '\0' || end == entry->d_name || value <= after) continue;
    if (best == 0 || value < best) best = static_cast<pid_t>(value);
  }
  closedir(dir);
  return best;
}

// 0 for a number that names no process.
pid_t PidOf(const ProcessSerialNumber& psn) {
  if (psn.highLongOfPSN == 0 && psn.lowLongOfPSN == kCurrentProcess) return getpid();
  if (psn.highLongOfPSN == kLinuxProcess && psn.lowLongOfPSN > 0 && psn.lowLongOfPSN < 0x7FFFFFFF) {
    return static_cast<pid_t>(psn.lowLongOfPSN);
  }
  return 0;
}

ProcessSerialNumber NumberOf(pid_t pid) {
  return ProcessSerialNumber{kLinuxProcess, static_cast<UInt32>(pid)};
}

// The fields of /proc/PID/stat after the command name, the state first.
bool ReadStat(pid_t pid, std::vector<std::string>* fields) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return false;
  size_t close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(line.substr(close + 1));
  std::string field;
  while (rest >> field) fields->push_back(field);
  return fields->size() > 20;
}

UInt32 TicksOf(const std::string& clockTicks) {
  long perSecond = sysconf(_SC_CLK_TCK);
  if (perSecond <= 0) return 0;
  unsigned long long ticks = std::strtoull(clockTicks.c_str(), nullptr, 10);
  return static_cast<UInt32>(ticks * 60 / static_cast<unsigned long long>(perSecond));
}

std::string DisplayName(const std::string& bundle, const std::string& program, pid_t pid) {
  std::string name;
  if (!bundle.empty()) {
    name = bundle.substr(bundle.rfind('/') + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".app") == 0)
      name.resize(name.size() - 4);
  } else if (!program.empty()) {
    name = program.substr(program.rfind('/') + 1);
  } else {
    std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
    std::getline(file, name);
  }
  return name;
}

}  // namespace

OSErr GetNextProcess(ProcessSerialNumber* psn) {
  if (OSStatus s = FaultCheck("GetNextProcess")) return static_cast<OSErr>(s);
  if (psn == nullptr) return paramErr;
  pid_t after;
  if (psn->highLongOfPSN == 0 && psn->lowLongOfPSN == kNoProcess) {
    after = 0;
  } else if (psn->highLongOfPSN == kLinuxProcess) {
    after = PidOf(*psn);
    if (after == 0) return paramErr;
  } else {
    return paramErr;
  }
  pid_t next = NextPid(after);
  if (next == 0) {
    *psn = ProcessSerialNumber{0, kNoProcess};
    return procNotFound;
  }
  *psn = NumberOf(next);
  return noErr;
}

OSErr GetCurrentProcess(ProcessSerialNumber* psn) {
  if (OSStatus s = FaultCheck("GetCurrentProcess")) return static_cast<OSErr>(s);
  if (psn == nullptr) return paramErr;
  *psn = NumberOf(getpid());
  return noErr;
}

OSErr GetProcessInformation(const ProcessSerialNumber* psn, ProcessInfoRec* info) {
  if (OSStatus s = FaultCheck("GetProcessInformation")) return static_cast<OSErr>(s);
  if (psn == nullptr || info == nullptr || info->processInfoLength < sizeof(ProcessInfoRec)) {
    return paramErr;
  }
  pid_t pid = PidOf(*psn);
  if (pid == 0) return psn->highLongOfPSN == 0 ? paramErr : procNotFound;
  std::vector<std::string> stat;
  // A process that has ended but is not yet reaped counts as gone.
  if (!ReadStat(pid, &stat) || stat[0] == "Z" || stat[0] == "X") return procNotFound;

  std::string program;
  std::string bundle = ProcessBundlePath(pid, &program);
  UInt32 type = kUnknown, creator = kUnknown;
  if (!bundle.empty() && !__CFBundleGetPackageInfoAtPath(bundle.c_str(), &type, &creator)) {
    type = creator = kUnknown;
  }
  // The process may have ended while it was being read.
  if (!Exists(pid)) return procNotFound;

  if (info->processAppSpec != nullptr) {
    std::string file = !bundle.empty() ? bundle : program;
    if (file.empty()) return fnfErr;
    if (OSErr error = SpecForPath(file, info->processAppSpec)) return error;
  }
  if (info->processName != nullptr) {
    std::string name = DisplayName(bundle, program, pid);
    if (name.size() > 255) name.resize(255);
    info->processName[0] = static_cast<unsigned char>(name.size());
    std::memcpy(info->processName + 1, name.data(), name.size());
  }
  info->processNumber = NumberOf(pid);
  info->processType = type;
  info->processSignature = creator;
  info->processMode = 0;
  info->processLocation = nullptr;
  // Fields of stat from the state on: ppid 1, utime 11, stime 12, starttime 19, vsize 20.
  unsigned long long size = std::strtoull(stat[20].c_str(), nullptr, 10);
  info->processSize = size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<UInt32>(size);
  info->processFreeMem = 0;
  pid_t parent = static_cast<pid_t>(std::strtol(stat[1].c_str(), nullptr, 10));
  info->processLauncher = parent > 0 ? NumberOf(parent) : ProcessSerialNumber{0, kNoProcess};
  info->processLaunchDate = TicksOf(stat[19]);
  info->processActiveTime = TicksOf(std::to_string(std::strtoull(stat[11].c_str(), nullptr, 10) +
                                                   std::strtoull(stat[12].c_str(), nullptr, 10)));
  return noErr;
}
