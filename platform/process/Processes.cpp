// Process Manager over /proc: the processes of the current real user. A walk
// goes through one snapshot of the process IDs, taken at its first step and
// kept while the serial numbers it is handed ascend, so that its cost grows
// with the number of processes, not with its square.
#include <Carbon/Processes.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "CFBundleInternal.h"
#include "Faults.h"
#include "files/FileTable.h"
#include "process/ProcessList.h"

namespace {

constexpr UInt32 kUnknown = 0x3F3F3F3F;  // '????'
constexpr UInt32 kLinuxProcess = 1;      // high half of a process's serial number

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

// The walk under way: the snapshot and the last number it handed out.
struct Walk {
  std::mutex lock;
  std::vector<pid_t> pids;
  bool taken = false;
  pid_t last = 0;
};

Walk& TheWalk() {
  static Walk* walk = new Walk;
  return *walk;
}

UInt32 Ticks(unsigned long long clockTicks) {
  long perSecond = sysconf(_SC_CLK_TCK);
  if (perSecond <= 0) return 0;
  return static_cast<UInt32>(clockTicks * 60 / static_cast<unsigned long long>(perSecond));
}

std::string DisplayName(const ProcessFacts& facts) {
  if (!facts.bundle.empty()) {
    std::string name = facts.bundle.substr(facts.bundle.rfind('/') + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".app") == 0)
      name.resize(name.size() - 4);
    return name;
  }
  if (!facts.program.empty()) return facts.program.substr(facts.program.rfind('/') + 1);
  return facts.shortName;
}

OSErr FillInformation(pid_t pid, ProcessInfoRec* info) {
  ProcessFacts facts;
  if (!ReadProcessFacts(pid, info->processName != nullptr, &facts)) return procNotFound;
  UInt32 type = kUnknown, creator = kUnknown;
  if (!facts.bundle.empty() &&
      !host::BundleGetPackageInfoAtPath(facts.bundle.c_str(), &type, &creator)) {
    type = creator = kUnknown;
  }
  if (info->processAppSpec != nullptr) {
    const std::string& file = !facts.bundle.empty() ? facts.bundle : facts.program;
    if (file.empty()) return fnfErr;
    if (OSErr error = SpecForPath(file, info->processAppSpec)) return error;
  }
  if (info->processName != nullptr) {
    std::string name = DisplayName(facts);
    if (name.size() > 255) name.resize(255);
    info->processName[0] = static_cast<unsigned char>(name.size());
    std::memcpy(info->processName + 1, name.data(), name.size());
  }
  info->processNumber = NumberOf(pid);
  info->processType = type;
  info->processSignature = creator;
  info->processMode = 0;
  info->processLocation = nullptr;
  info->processSize =
      facts.virtualSize > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<UInt32>(facts.virtualSize);
  info->processFreeMem = 0;
  info->processLauncher =
      facts.parent > 0 ? NumberOf(facts.parent) : ProcessSerialNumber{0, kNoProcess};
  info->processLaunchDate = Ticks(facts.startTicks);
  info->processActiveTime = Ticks(facts.cpuTicks);
  return noErr;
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
  Walk& walk = TheWalk();
  std::lock_guard<std::mutex> guard(walk.lock);
  // A new walk, or one that went back, starts from a fresh snapshot.
  if (after == 0 || !walk.taken || after < walk.last) {
    walk.taken = false;
    try {
      walk.taken = ReadProcessSnapshot(&walk.pids);
    } catch (const std::bad_alloc&) {
      return memFullErr;
    }
  }
  auto next =
      walk.taken ? std::upper_bound(walk.pids.begin(), walk.pids.end(), after) : walk.pids.end();
  if (next == walk.pids.end()) {
    walk.taken = false;
    walk.pids.clear();
    walk.last = 0;
    *psn = ProcessSerialNumber{0, kNoProcess};
    return procNotFound;
  }
  walk.last = *next;
  *psn = NumberOf(*next);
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
  if (pid == 0 && psn->highLongOfPSN == 0) return paramErr;
  if (pid == 0) return procNotFound;
  try {
    return FillInformation(pid, info);
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
}
