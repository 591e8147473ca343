// Opening documents: the backend first, else the opener command, started
// detached with one argument for the path.
#include <Carbon/LaunchServices.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <vector>

#include "CFURLInternal.h"
#include "files/FileTests.h"
#include "toolbox/Backend.h"

namespace {

using OpenDocumentTest = PlatformTest;

// The file's content once it has been written in full (a line feed at its
// end), or empty when the deadline passes first.
std::string WaitForFile(const std::string& path) {
  for (int i = 0; i < 200; ++i) {
    std::string content = ReadFile(path);
    if (!content.empty() && content.back() == '\n') return content;
    struct timespec pause = {0, 50L * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  return {};
}

OSStatus Open(const std::string& path) {
  CFURLRef url = host::URLCreateWithPOSIXPath(path.c_str(), true);
  EXPECT_NE(url, nullptr);
  CFURLRef launched = reinterpret_cast<CFURLRef>(1);
  OSStatus status = LSOpenCFURLRef(url, &launched);
  EXPECT_EQ(launched, nullptr);
  CFRelease(url);
  return status;
}

TEST_F(OpenDocumentTest, OpenerGetsThePathAsOneArgumentAndRunsDetached) {
  Scratch scratch;
  std::string script = scratch / "opener.sh";
  // The opener's session is the sixth field of its stat line.
  WriteFile(script,
            "out=$1; shift\n"
            "{ echo \"$#\"; echo \"$1\"; readlink /proc/$$/fd/0; echo \"$$\";\n"
            "  cut -d' ' -f6 /proc/$$/stat; echo \"$PPID\"; } > \"$out.tmp\"\n"
            "mv \"$out.tmp\" \"$out\"\n");
  std::string document = scratch / "Update (US).pkg";
  ScopedEnv opener("TOOLBOX_OPEN", "/bin/sh " + script + "  " + (scratch / "seen"));
  ASSERT_EQ(Open(document), noErr);
  std::string seen = WaitForFile(scratch / "seen");
  ASSERT_FALSE(seen.empty()) << "the opener did not run";
  std::vector<std::string> lines;
  for (size_t start = 0; start < seen.size();) {
    size_t end = seen.find('\n', start);
    lines.push_back(seen.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "1");
  EXPECT_EQ(lines[1], document);
  EXPECT_EQ(lines[2], "/dev/null");
  EXPECT_EQ(lines[4], lines[3]) << "the opener leads a session of its own";
  // Spawned once, straight from this process: no forked copy of a process
  // whose threads run stands between.
  EXPECT_EQ(lines[5], std::to_string(getpid()));
  // Once it has ended it is reaped: no zombie is left behind.
  std::string stat = "/proc/" + lines[3] + "/stat";
  for (int i = 0; i < 200 && !ReadFile(stat).empty(); ++i) {
    struct timespec pause = {0, 50L * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  EXPECT_EQ(ReadFile(stat), "") << "the opener was never reaped";
}

TEST_F(OpenDocumentTest, OpenerThatCannotStartIsNoSuccess) {
  Scratch scratch;
  for (std::string command : {scratch / "no such opener", std::string("no-such-opener-here")}) {
    ScopedEnv opener("TOOLBOX_OPEN", command);
    EXPECT_EQ(Open(scratch.path()), kLSApplicationNotFoundErr) << command;
  }
  // Present but not executable.
  WriteFile(scratch / "plain", "echo hi\n");
  ScopedEnv opener("TOOLBOX_OPEN", scratch / "plain");
  EXPECT_EQ(Open(scratch.path()), kLSApplicationNotFoundErr);
}

TEST_F(OpenDocumentTest, AnOpenerCommandsEndIsTheOpensStatus) {
  Scratch scratch;
  struct Case {
    const char* script;
    OSStatus expected;
  } cases[] = {
      {"exit 0\n", noErr},
      // xdg-open with nothing for the document
      {"echo 'xdg-open: no method available for opening it' >&2; exit 3\n",
       kLSApplicationNotFoundErr},
      {"kill -KILL $$\n", kLSApplicationNotFoundErr},
      {". ./no-such-script\n", kLSApplicationNotFoundErr},
  };
  for (const Case& test : cases) {
    WriteFile(scratch / "opener.sh", test.script);
    ScopedEnv opener("TOOLBOX_OPEN", "/bin/sh " + scratch / "opener.sh");
    EXPECT_EQ(Open(scratch / "Update (US).pkg"), test.expected) << test.script;
  }
}

TEST_F(OpenDocumentTest, AnOpenerWhoseProgramSaysItRunsHasOpenedTheDocument) {
  // The opener runs what it opens in the foreground (as xdg-open may): the
  // program's word that it runs is the answer, not the opener's end, which
  // comes only once the test lets it go.
  Scratch scratch;
  std::string release = scratch / "release";
  ASSERT_EQ(mkfifo(release.c_str(), 0600), 0);
  WriteFile(scratch / "opener.sh",
            "echo $$ > \"$0.pid\"\nprintf 1 >&$TOOLBOX_LAUNCHED_FD\n"
            "read line < '" +
                release + "'\nexit 1\n");
  ScopedEnv opener("TOOLBOX_OPEN", "/bin/sh " + scratch / "opener.sh");
  ASSERT_EQ(Open(scratch / "Update (US).pkg"), noErr);
  pid_t pid = static_cast<pid_t>(std::stol(ReadFile(scratch / "opener.sh.pid")));
  EXPECT_EQ(kill(pid, 0), 0) << "the opener was waited for to its end";
  int fd = open(release.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  close(fd);
}

class RecordingBackend : public Backend {
 public:
  explicit RecordingBackend(std::vector<std::string>* opened) : opened_(opened) {}
  bool OpenDocument(const std::string& path) override {
    opened_->push_back(path);
    return true;
  }

 private:
  std::vector<std::string>* opened_;
};

TEST_F(OpenDocumentTest, BackendThatTakesTheDocumentStartsNothing) {
  Scratch scratch;
  std::vector<std::string> opened;
  SetCurrentBackend(new RecordingBackend(&opened));
  ScopedEnv opener("TOOLBOX_OPEN", scratch / "no such opener");
  OSStatus status = Open(scratch / "Update (US).pkg");
  SetCurrentBackend(nullptr);
  EXPECT_EQ(status, noErr);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], scratch / "Update (US).pkg");
}

TEST_F(OpenDocumentTest, RefusalsAndFaults) {
  EXPECT_EQ(LSOpenCFURLRef(nullptr, nullptr), paramErr);
  FaultInject("LSOpenCFURLRef", -36, 1);
  Scratch scratch;
  ScopedEnv opener("TOOLBOX_OPEN", "/bin/true");
  EXPECT_EQ(Open(scratch.path()), -36);
  EXPECT_EQ(Open(scratch.path()), noErr);
}

}  // namespace
