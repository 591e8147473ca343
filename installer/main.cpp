// The platform's installer: it opens an installer package and applies it to
// the game that the package's destination names.
//
//   Installer -pkg PACKAGE    installs without a window: progress lines on
//                             standard output, status 0 on success, else a
//                             one-line reason on standard error
//   Installer PACKAGE         the installer's window (not there yet: the
//                             install runs as on the command line)
#include <Carbon/Carbon.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <new>
#include <string>

#include "Install.h"

enum { kExitInstalled = 0, kExitFailed = 1, kExitUsage = 2 };

static std::atomic<bool> sCancelRequested(false);

static void RequestCancel(int) {
  sCancelRequested = true;
}

// Looks up a localized text of the main bundle, the key also its default.
static CFStringRef CopyLocalizedText(CFStringRef key) {
  return CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, key, NULL);
}

// Writes the text and a line feed to the stream.
static void PrintLine(FILE* stream, CFStringRef text) {
  if (text == NULL) return;
  const char* bytes = CFStringGetCStringPtr(text, kCFStringEncodingUTF8);
  if (bytes != NULL) fprintf(stream, "%s\n", bytes);
  fflush(stream);
}

// The localized text of key with up to two arguments, as one line.
static void PrintText(FILE* stream, const char* key, const char* first = "",
                      const char* second = "") {
  CFStringRef keyString =
      CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8);
  if (keyString == NULL) return;
  CFStringRef format = CopyLocalizedText(keyString);
  CFRelease(keyString);
  if (format == NULL) return;
  CFStringRef text = CFStringCreateWithFormat(kCFAllocatorDefault, NULL, format, first, second);
  PrintLine(stream, text);
  if (text != NULL) CFRelease(text);
  CFRelease(format);
}

// Prints each step as it starts and a line for each file written, with how
// far the install has come; asks the signals whether to cancel.
class CommandLineProgress : public InstallObserver {
 public:
  virtual void StepStarted(InstallStep step) override {
    std::string key = std::string("Step.") + InstallStepName(step);
    PrintText(stdout, key.c_str());
  }
  virtual void Progress(uint64_t done, uint64_t total, const std::string& file) override {
    if (file == mFile) return;
    mFile = file;
    int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
    char figure[8];
    snprintf(figure, sizeof figure, "%d", percent);
    PrintText(stdout, "Progress", figure, file.c_str());
  }
  virtual bool CancelRequested() override { return sCancelRequested; }

 private:
  std::string mFile;
};

// The line that says what happened and, on failure, what to do.
static void PrintResult(const InstallResult& result) {
  std::string name = InstallStatusName(result.status);
  std::string what = "Result." + name;
  std::string advice = "Advice." + name;
  switch (result.status) {
    case InstallStatus::kInstalled:
    case InstallStatus::kFinishedInterrupted:
      PrintText(stdout, what.c_str(), result.destination.c_str(), result.version.c_str());
      if (!result.detail.empty()) PrintText(stderr, "Warning", result.detail.c_str());
      return;
    default:
      PrintText(stderr, what.c_str(), result.subject.c_str(), result.detail.c_str());
      break;
  }
  PrintText(stderr, advice.c_str(), result.subject.c_str(), result.detail.c_str());
}

static int InstallFromCommandLine(const char* package) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = RequestCancel;
  sigaction(SIGINT, &action, NULL);
  sigaction(SIGTERM, &action, NULL);
  sigaction(SIGHUP, &action, NULL);
  signal(SIGPIPE, SIG_IGN);

  CommandLineProgress progress;
  InstallResult result = RunInstall(package, &progress);
  PrintResult(result);
  return result.Succeeded() ? kExitInstalled : kExitFailed;
}

int main(int argc, char* argv[]) {
  try {
    if (argc == 3 && strcmp(argv[1], "-pkg") == 0) return InstallFromCommandLine(argv[2]);
    if (argc == 2 && argv[1][0] != '-') {
      PrintText(stdout, "NoWindowYet");
      return InstallFromCommandLine(argv[1]);
    }
    PrintText(stderr, "Usage");
    return kExitUsage;
  } catch (const std::bad_alloc&) {
    fputs("Installer: out of memory\n", stderr);
    return kExitFailed;
  }
}
