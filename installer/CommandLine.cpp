// The command-line form of the installer: progress and the result as lines.
#include "CommandLine.h"

#include <signal.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <string>

#include "Install.h"
#include "Texts.h"

static std::atomic<bool> sCancelRequested(false);

static void RequestCancel(int) {
  sCancelRequested = true;
}

// The localized text of key with up to two arguments, as one line.
static void PrintText(FILE* stream, const char* key, const char* first = "",
                      const char* second = "") {
  std::string text = InstallerText(key, first, second);
  if (text.empty()) return;
  fprintf(stream, "%s\n", text.c_str());
  fflush(stream);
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
  virtual void PackageRead(const PackageSigner& signer) override {
    if (signer.trusted) {
      std::string text = SignerText(signer);
      fprintf(stdout, "%s\n", text.c_str());
    } else {
      PrintText(stderr, "Untrusted.Installing", signer.untrustedWhy.c_str());
    }
    mUntrusted = !signer.trusted;
  }
  bool Untrusted() const { return mUntrusted; }

 private:
  std::string mFile;
  bool mUntrusted = false;
};

// The line that says what happened and, on failure, what to do.
static void PrintResult(const InstallResult& result) {
  std::string what, advice;
  DescribeResult(result, &what, &advice);
  FILE* stream = result.Succeeded() ? stdout : stderr;
  if (!what.empty()) fprintf(stream, "%s\n", what.c_str());
  if (!advice.empty()) fprintf(stderr, "%s\n", advice.c_str());
  fflush(stdout);
  fflush(stderr);
}

int InstallFromCommandLine(const char* package, bool allowUntrusted) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = RequestCancel;
  sigaction(SIGINT, &action, NULL);
  sigaction(SIGTERM, &action, NULL);
  sigaction(SIGHUP, &action, NULL);
  signal(SIGPIPE, SIG_IGN);

  CommandLineProgress progress;
  OldCopy old;
  InstallResult result =
      RunInstall(package, &progress, PackageTrust::Installer(allowUntrusted), &old);
  PrintResult(result);
  if (result.Succeeded() && progress.Untrusted()) PrintText(stderr, "Untrusted.Installed");
  // After the last line: the old copy goes without holding the shell up.
  old.RemoveInBackground();
  return result.Succeeded() ? kExitInstalled : kExitFailed;
}

std::string InstallerVersionText() {
  CFBundleRef bundle = CFBundleGetMainBundle();
  CFTypeRef version = bundle == NULL ? NULL
                                     : CFBundleGetValueForInfoDictionaryKey(
                                           bundle, CFSTR("CFBundleShortVersionString"));
  const char* text =
      version != NULL && CFGetTypeID(version) == CFStringGetTypeID()
          ? CFStringGetCStringPtr(static_cast<CFStringRef>(version), kCFStringEncodingUTF8)
          : NULL;
  return std::string("Installer ") + (text != NULL ? text : "?");
}
