// The process list over real processes: a child started from a bundle's
// Contents/MacOS/, directly or as a script, found with its bundle's
// signature, and gone once it has been reaped; other users' processes never
// listed; one walk over one reading of /proc, unbroken by processes that
// come and go around it.
#include <Carbon/Processes.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "files/FileTests.h"
#include "support/BackgroundProcess.h"
#include "support/ProcessChurn.h"

namespace {

constexpr OSType kUnknown = 0x3F3F3F3F;  // '????'
constexpr uid_t kNobody = 65534;

using ProcessTest = PlatformTest;

using support::ProcessStart;

// A child process that runs until it is stopped, stopped and reaped at the end.
class Child : public support::BackgroundProcess {
 public:
  explicit Child(const ProcessStart& start) : BackgroundProcess(start) {}
  explicit Child(const std::vector<std::string>& words) : BackgroundProcess(ProcessStart(words)) {}
  pid_t pid() const { return Pid(); }
};

// A game bundle whose executable is a copy of sleep; answers its path.
std::string MakeGameBundle(const std::string& bundle) {
  MakeBundle(bundle, "APPL", "Prcs");
  std::string program = bundle + "/Contents/MacOS/Velmara";
  std::filesystem::copy_file("/bin/sleep", program);
  chmod(program.c_str(), 0755);
  return program;
}

std::vector<ProcessSerialNumber> Walk() {
  std::vector<ProcessSerialNumber> all;
  ProcessSerialNumber psn = {0, kNoProcess};
  while (GetNextProcess(&psn) == noErr) all.push_back(psn);
  EXPECT_EQ(psn.highLongOfPSN, 0u);
  EXPECT_EQ(psn.lowLongOfPSN, static_cast<UInt32>(kNoProcess));
  return all;
}

bool Listed(pid_t pid) {
  for (const ProcessSerialNumber& psn : Walk())
    if (psn.lowLongOfPSN == static_cast<UInt32>(pid)) return true;
  return false;
}

// The child's serial number as the walk finds it.
std::optional<ProcessSerialNumber> FindInWalk(pid_t pid) {
  for (const ProcessSerialNumber& psn : Walk()) {
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    if (GetProcessInformation(&psn, &info) != noErr) continue;
    if (info.processNumber.lowLongOfPSN == static_cast<UInt32>(pid)) return psn;
  }
  return std::nullopt;
}

ProcessInfoRec InfoOf(const ProcessSerialNumber& psn, StringPtr name, FSSpecPtr fileSpec,
                      OSErr* status) {
  ProcessInfoRec info{};
  info.processInfoLength = sizeof info;
  info.processName = name;
  info.processAppSpec = fileSpec;
  *status = GetProcessInformation(&psn, &info);
  return info;
}

std::string SpecPath(const FSSpec& fileSpec) {
  FSRef ref;
  UInt8 path[4096];
  if (FSpMakeFSRef(&fileSpec, &ref) != noErr || FSRefMakePath(&ref, path, sizeof path) != noErr) {
    return "<none>";
  }
  return reinterpret_cast<char*>(path);
}

TEST_F(ProcessTest, ChildFromABundleHasItsSignatureUntilItIsReaped) {
  Scratch scratch;
  std::string bundle = scratch / "Velmara.app";
  Child child({MakeGameBundle(bundle), "60"});
  ASSERT_NE(child.pid(), 0);

  std::optional<ProcessSerialNumber> psn = FindInWalk(child.pid());
  ASSERT_TRUE(psn.has_value()) << "the walk did not find the child";
  Str255 name = {};
  FSSpec fileSpec{};
  OSErr status;
  ProcessInfoRec info = InfoOf(*psn, name, &fileSpec, &status);
  ASSERT_EQ(status, noErr);
  EXPECT_EQ(info.processSignature, static_cast<OSType>('Prcs'));
  EXPECT_EQ(info.processType, static_cast<UInt32>('APPL'));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Velmara");
  EXPECT_EQ(SpecPath(fileSpec), bundle);
  EXPECT_EQ(info.processLauncher.lowLongOfPSN, static_cast<UInt32>(getpid()));

  // A bundle moved while its program runs is found where it now is.
  std::string moved = scratch / "Moved.app";
  std::filesystem::rename(bundle, moved);
  info = InfoOf(*psn, nullptr, &fileSpec, &status);
  ASSERT_EQ(status, noErr);
  EXPECT_EQ(SpecPath(fileSpec), moved);
  EXPECT_EQ(info.processSignature, static_cast<OSType>('Prcs'));

  child.Stop();
  InfoOf(*psn, nullptr, nullptr, &status);
  EXPECT_EQ(status, procNotFound);
  EXPECT_FALSE(FindInWalk(psn->lowLongOfPSN).has_value());
}

TEST_F(ProcessTest, AnotherUsersProcessIsNeverListed) {
  Scratch scratch;
  if (auto why = support::CannotRunAs(kNobody))
    GTEST_SKIP() << "cannot run a process as another user here: " << *why;
  chmod(scratch.path().c_str(), 0755);
  std::string program = MakeGameBundle(scratch / "Velmara.app");

  // Another user runs a look-alike of the game from a bundle of the right
  // signature: this process can read all of it, and still does not list it.
  Child lookAlike(ProcessStart({program, "60"}, "", "", kNobody));
  ASSERT_NE(lookAlike.pid(), 0);
  EXPECT_FALSE(Listed(lookAlike.pid()));
  OSErr status;
  InfoOf({1, static_cast<UInt32>(lookAlike.pid())}, nullptr, nullptr, &status);
  EXPECT_EQ(status, procNotFound);
  lookAlike.Stop();

  // Acting as this user, but another user's all the same: its real user is.
  Child borrowed(ProcessStart({program, "60"}, "", "", kNobody, true));
  ASSERT_NE(borrowed.pid(), 0);
  EXPECT_FALSE(Listed(borrowed.pid()));
  InfoOf({1, static_cast<UInt32>(borrowed.pid())}, nullptr, nullptr, &status);
  EXPECT_EQ(status, procNotFound);
  borrowed.Stop();

  // A user whose own /proc/PID/exe is unreadable to the looker, and whose
  // command line names the game (exec -a): the looker, a third user, must not
  // take the command line's word for it.
  Child disguised(ProcessStart({program, "60"}, "/bin/sleep", "", kNobody - 1));
  ASSERT_NE(disguised.pid(), 0);
  pid_t looker = fork();
  if (looker == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
    bool seen = false;
    ProcessSerialNumber psn = {0, kNoProcess};
    while (GetNextProcess(&psn) == noErr) {
      ProcessInfoRec info{};
      info.processInfoLength = sizeof info;
      if (GetProcessInformation(&psn, &info) == noErr && info.processSignature == 'Prcs')
        seen = true;
      if (psn.lowLongOfPSN == static_cast<UInt32>(disguised.pid())) seen = true;
    }
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    ProcessSerialNumber direct = {1, static_cast<UInt32>(disguised.pid())};
    if (GetProcessInformation(&direct, &info) != procNotFound) seen = true;
    _exit(seen ? 1 : 0);
  }
  int result = 0;
  ASSERT_EQ(waitpid(looker, &result, 0), looker);
  ASSERT_TRUE(WIFEXITED(result));
  EXPECT_EQ(WEXITSTATUS(result), 0) << "the looker saw another user's process";
}

TEST_F(ProcessTest, ScriptsAreKnownByTheirScriptWhereverItIsNamedFrom) {
  Scratch scratch;
  std::string bundle = scratch / "Script.app";
  MakeBundle(bundle, "APPL", "Scpt");
  std::string script = bundle + "/Contents/MacOS/run";
  WriteFile(script, "#!/bin/sh\nwhile :; do sleep 1; done\n");
  chmod(script.c_str(), 0755);
  WriteFile(scratch / "loose.sh", "while :; do sleep 1; done\n");
  std::filesystem::create_directories(scratch / "bin");
  std::filesystem::create_symlink(script, scratch / "bin/game");
  std::filesystem::create_symlink("../Script.app/Contents/MacOS/run", scratch / "bin/relative");
  std::filesystem::create_directory_symlink(bundle + "/Contents", scratch / "contents");
  struct Case {
    const char* what;
    ProcessStart start;
    OSType signature;
  } cases[] = {
      {"by its path", ProcessStart({"/bin/sh", script}), 'Scpt'},
      {"after an option", ProcessStart({"/bin/sh", "-e", script}), 'Scpt'},
      // The kernel hands the interpreter the link, not the script.
      {"through a link", ProcessStart({scratch / "bin/game"}), 'Scpt'},
      {"through a relative link", ProcessStart({"/bin/sh", "bin/relative"}, "", scratch.path()),
       'Scpt'},
      {"by a relative path", ProcessStart({"/bin/sh", "MacOS/run"}, "", bundle + "/Contents"),
       'Scpt'},
      {"from a linked folder", ProcessStart({"/bin/sh", "contents/MacOS/run"}, "", scratch.path()),
       'Scpt'},
      {"outside any bundle", ProcessStart({"/bin/sh", scratch / "loose.sh"}), kUnknown},
      // exec -a: a command line can say anything; the executable is sleep.
      {"named by argv[0] alone", ProcessStart({script, "60"}, "/bin/sleep"), kUnknown},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.what);
    Child child(item.start);
    ASSERT_NE(child.pid(), 0);
    OSErr status;
    ProcessInfoRec info = InfoOf({1, static_cast<UInt32>(child.pid())}, nullptr, nullptr, &status);
    ASSERT_EQ(status, noErr);
    EXPECT_EQ(info.processSignature, item.signature);
  }
}

TEST_F(ProcessTest, WalkIsInAscendingOrderAndIncludesThisProcess) {
  std::vector<ProcessSerialNumber> all = Walk();
  ASSERT_FALSE(all.empty());
  bool foundSelf = false;
  for (size_t i = 0; i < all.size(); ++i) {
    if (i > 0) {
      EXPECT_LT(all[i - 1].lowLongOfPSN, all[i].lowLongOfPSN);
    }
    if (all[i].lowLongOfPSN == static_cast<UInt32>(getpid())) foundSelf = true;
  }
  EXPECT_TRUE(foundSelf);

  // This test program lies in no bundle.
  Str255 name = {};
  OSErr status;
  ProcessInfoRec info = InfoOf({0, kCurrentProcess}, name, nullptr, &status);
  ASSERT_EQ(status, noErr);
  EXPECT_EQ(info.processSignature, kUnknown);
  EXPECT_EQ(info.processNumber.lowLongOfPSN, static_cast<UInt32>(getpid()));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]),
            std::filesystem::read_symlink("/proc/self/exe").filename().string());
}

// A walk reads /proc once, at its first step: a process started while it
// goes on is not in it. A walk that goes back reads it afresh.
TEST_F(ProcessTest, WalkGoesThroughOneReadingOfTheList) {
  ProcessSerialNumber psn = {0, kNoProcess};
  ASSERT_EQ(GetNextProcess(&psn), noErr);
  ProcessSerialNumber first = psn;
  Child later({"/bin/sleep", "60"});
  ASSERT_NE(later.pid(), 0);
  ASSERT_GT(static_cast<UInt32>(later.pid()), first.lowLongOfPSN) << "process IDs wrapped around";
  bool seen = false;
  while (GetNextProcess(&psn) == noErr) {
    if (psn.lowLongOfPSN == static_cast<UInt32>(later.pid())) seen = true;
  }
  EXPECT_FALSE(seen) << "the walk read the list again";

  psn = first;
  ASSERT_EQ(GetNextProcess(&psn), noErr);  // after the end: a new walk from `first`
  seen = psn.lowLongOfPSN == static_cast<UInt32>(later.pid());
  while (!seen && GetNextProcess(&psn) == noErr) {
    if (psn.lowLongOfPSN == static_cast<UInt32>(later.pid())) seen = true;
  }
  EXPECT_TRUE(seen);
}

// Short-lived processes come and go while the list is walked and read: each
// walk ends normally, and what cannot be read is skipped.
TEST_F(ProcessTest, ProcessesThatComeAndGoDoNotBreakTheWalk) {
  support::ProcessChurn churn;
  int walks = 0, read = 0;
  // At least 200 walks, and on until 200 processes have come and gone: in a
  // private process list a walk is far quicker than starting a process.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (; (walks < 200 || churn.Started() < 200) && std::chrono::steady_clock::now() < deadline;
       ++walks) {
    ProcessSerialNumber psn = {0, kNoProcess};
    OSErr step;
    while ((step = GetNextProcess(&psn)) == noErr) {
      Str255 name;
      FSSpec fileSpec;
      OSErr status;
      InfoOf(psn, name, &fileSpec, &status);
      if (status == noErr) ++read;
      EXPECT_TRUE(status == noErr || status == procNotFound || status == fnfErr) << status;
    }
    EXPECT_EQ(step, procNotFound);
  }
  EXPECT_GE(churn.Started(), 200) << "processes came and went during the walks";
  EXPECT_GT(walks, 0);
  EXPECT_GT(read, walks) << "every walk reads at least this process";
}

TEST_F(ProcessTest, RecordAndNumbersAreChecked) {
  ProcessInfoRec info{};
  ProcessSerialNumber self = {0, kCurrentProcess};
  info.processInfoLength = sizeof info - 1;
  EXPECT_EQ(GetProcessInformation(&self, &info), paramErr);
  info.processInfoLength = sizeof info;
  EXPECT_EQ(GetProcessInformation(nullptr, &info), paramErr);
  ProcessSerialNumber none = {0, kNoProcess};
  EXPECT_EQ(GetProcessInformation(&none, &info), paramErr);
  ProcessSerialNumber bogus = {7, 1};
  EXPECT_EQ(GetNextProcess(&bogus), paramErr);
  EXPECT_EQ(GetNextProcess(nullptr), paramErr);
}

TEST_F(ProcessTest, SecondQueryCanBeMadeToFail) {
  FaultInject("GetProcessInformation", procNotFound, 1, 1);
  ProcessSerialNumber self = {0, kCurrentProcess};
  ProcessInfoRec info{};
  info.processInfoLength = sizeof info;
  EXPECT_EQ(GetProcessInformation(&self, &info), noErr);
  EXPECT_EQ(GetProcessInformation(&self, &info), procNotFound);
  EXPECT_EQ(GetProcessInformation(&self, &info), noErr);

  FaultInject("GetNextProcess", -50, 1);
  ProcessSerialNumber psn = {0, kNoProcess};
  EXPECT_EQ(GetNextProcess(&psn), -50);
  EXPECT_EQ(GetNextProcess(&psn), noErr);
}

}  // namespace
