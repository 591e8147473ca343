// The process list over real processes: a child started from a bundle's
// Contents/MacOS/, directly or as a script, found with its bundle's
// signature, and gone once it has been reaped.
#include <Carbon/Processes.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "files/FileTests.h"

extern char** environ;

namespace {

constexpr OSType kUnknown = 0x3F3F3F3F;  // '????'

using ProcessTest = PlatformTest;

// A child process that runs until it is stopped, stopped and reaped at the end.
class Child {
 public:
  explicit Child(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
      pid_ = 0;
      return;
    }
    // posix_spawn returns while the kernel may still be loading the program,
    // before its command line is in place: wait for it, within a deadline.
    std::string cmdline = "/proc/" + std::to_string(pid_) + "/cmdline";
    for (int i = 0; i < 400 && ReadFile(cmdline).empty(); ++i) {
      struct timespec pause = {0, 5 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
  }
  ~Child() { Stop(); }
  void Stop() {
    if (pid_ == 0) return;
    kill(pid_, SIGKILL);
    int status;
    waitpid(pid_, &status, 0);
    pid_ = 0;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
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

  child.Stop();
  InfoOf(*psn, nullptr, nullptr, &status);
  EXPECT_EQ(status, procNotFound);
  EXPECT_FALSE(FindInWalk(psn->lowLongOfPSN).has_value());
}

TEST_F(ProcessTest, AnotherUsersProcessIsKnownByItsCommandLine) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to look as another user";
  Scratch scratch;
  chmod(scratch.path().c_str(), 0755);
  Child child({MakeGameBundle(scratch / "Velmara.app"), "60"});
  ASSERT_NE(child.pid(), 0);
  // As nobody, root's /proc/PID/exe cannot be read; its command line can.
  pid_t looker = fork();
  if (looker == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    char target[64];
    if (readlink(("/proc/" + std::to_string(child.pid()) + "/exe").c_str(), target,
                 sizeof target) >= 0) {
      _exit(3);  // readable after all: nothing to test
    }
    OSErr status;
    ProcessInfoRec info = InfoOf({1, static_cast<UInt32>(child.pid())}, nullptr, nullptr, &status);
    _exit(status == noErr && info.processSignature == 'Prcs' ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(looker, &status, 0), looker);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2 || WEXITSTATUS(status) == 3)
    GTEST_SKIP() << "cannot look as another user";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(ProcessTest, ScriptInABundleGivesItsBundleToTheInterpreter) {
  Scratch scratch;
  MakeBundle(scratch / "Script.app", "APPL", "Scpt");
  std::string script = scratch / "Script.app/Contents/MacOS/run";
  WriteFile(script, "while :; do sleep 1; done\n");
  WriteFile(scratch / "loose.sh", "while :; do sleep 1; done\n");
  struct Case {
    std::vector<std::string> words;
    OSType signature;
  } cases[] = {
      {{"/bin/sh", "-e", script}, 'Scpt'},
      {{"/bin/sh", scratch / "loose.sh"}, kUnknown},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.words.back());
    Child child(item.words);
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
