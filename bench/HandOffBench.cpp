// One hand-off of a chosen game to the installer, as the Locate command ends:
// the checks of the game, the five files in /tmp/KestrelInstaller, the
// opening of the installer package (the headless backend notes it). It runs
// with a /tmp of its own (PrivateTmp.h), never the machine's.
//
//   bench_handoff trace   one hand-off between two marker calls, for strace:
//                         access("/bench-handoff-begin"), access("/bench-handoff-end")
//   bench_handoff time    the hand-off's time, then the time of the same system
//                         calls made directly, in nanoseconds, and how many
//                         calls that replay made: one line
//
// Before the hand-off the process does what the updater has done by the time
// the user chooses: its start-up's look at its own bundle, and the choose
// dialog's listing, through the updater's filter, of the folder that holds
// the game. The game was installed a while before (its file times have
// settled), as a real copy would have been. Each run is a process of its
// own, so that every hand-off measured is the first of its process.
#include <Carbon/Carbon.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CFBundleInternal.h"
#include "PrivateTmp.h"
#include "nav/NavBrowser.h"
#include "support/FileTimes.h"
#include "support/GameBundle.h"
#include "testing/TestPlane.h"

OSStatus HandOffOriginalApp(char* path);
Boolean NavFilterProc(AEDesc* item, void* info, void* callBackUD, NavFilterModes filterMode);

namespace {

const char kDirectory[] = "/tmp/KestrelInstaller";
const char* const kFiles[] = {"_AppName.txt", "_AppPath.txt", "_AppParent.txt", "_AppInPackage.txt",
                              "_GameDataName.txt"};

long Nanos() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000L + now.tv_nsec;
}

void RemoveHandOff() {
  for (const char* name : kFiles) unlink((std::string(kDirectory) + "/" + name).c_str());
  rmdir(kDirectory);
}

// What the updater has done before the user chooses the game.
bool BeforeTheChoice(const std::string& folder) {
  IBNibRef nib = nullptr;
  if (CreateNibReference(CFSTR("Update"), &nib) == noErr) DisposeNibReference(nib);
  CFStringRef title = CFBundleCopyLocalizedString(CFBundleGetMainBundle(), CFSTR("LocateAppMsg"),
                                                  CFSTR("LocateAppMsg"), nullptr);
  if (title != nullptr) CFRelease(title);
  NavBrowser browser;
  browser.filter = NavFilterProc;
  browser.supportPackages = true;
  return browser.GoTo(folder) == noErr && browser.Find("Velmara.app") >= 0;
}

OSStatus HandOff(const std::string& game) {
  char path[2048];
  std::snprintf(path, sizeof path, "%s", game.c_str());
  return HandOffOriginalApp(path);
}

// The system calls the hand-off makes (strace of `bench_handoff trace` lists
// them), made directly with nothing in between: what the hand-off would cost
// if its own work were free. Answers the time; calls gets how many were
// made, which scripts/bench compares with the trace so that a replay gone
// stale shows.
long Replay(const std::string& game, const std::string& package, int* calls) {
  int count = 0;
  struct stat status;
  char buffer[4096];
  auto look = [&](const std::string& path) {
    lstat(path.c_str(), &status);
    ++count;
  };
  auto readFile = [&](const std::string& path) {
    int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    fstat(file, &status);
    ssize_t got = read(file, buffer, sizeof buffer);
    (void)got;
    close(file);
    count += 4;
  };
  std::string resources = game + "/Contents/Resources/";
  long start = Nanos();
  // The version check and the game-data check: the Info.plist the listing
  // read, found unchanged twice; GameData in the language folders, then found.
  stat((game + "/Contents/Info.plist").c_str(), &status);
  stat((game + "/Contents/Info.plist").c_str(), &status);
  count += 2;
  look(resources + "English.lproj/GameData");
  look(resources + "en.lproj/GameData");
  look(resources + "GameData");
  mkdir("/tmp/KestrelInstaller/", 0777);
  int directory = open(kDirectory, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  fstat(directory, &status);
  fchmod(directory, 0777);
  count += 4;
  int files[5];
  uid_t user = geteuid();  // the owner every file must have
  (void)user;
  count += 1;
  for (int i = 0; i < 5; ++i) {
    files[i] = openat(directory, kFiles[i],
                      O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    // New files are empty already and this user's: the hand-off empties
    // only those that are not, and replaces only those of another user.
    fstat(files[i], &status);
    count += 2;
  }
  for (int file : files) fchmod(file, 0666);
  count += 5;
  // A file-size limit is answered with EFBIG while the files are written,
  // and all five stay open until every one is.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  for (int i = 0; i < 5; ++i) {
    ssize_t wrote = write(files[i], kFiles[i], 8);
    (void)wrote;
  }
  sigaction(SIGXFSZ, &previous, nullptr);
  for (int file : files) close(file);
  count += 12;
  close(directory);
  count += 1;
  // The package, found from the main bundle's listing: its Info.plist,
  // whose Boolean has no text to localize.
  readFile(package + "/Contents/Info.plist");
  long elapsed = Nanos() - start;
  *calls = count;
  return elapsed;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2 || (std::strcmp(argv[1], "trace") != 0 && std::strcmp(argv[1], "time") != 0)) {
    std::fprintf(stderr, "usage: %s trace | time\n", argv[0]);
    return 2;
  }
  if (!bench::EnterPrivateTmp()) return 1;
  int status = 0;
  {
    support::ScratchDir scratch;
    std::string game = support::MakeGame(scratch.Path()).string();
    std::string package = std::string(UPDATE_BUNDLE) + "/Contents/Resources/Update (US).pkg";
    support::LetFileTimesSettle();
    host::BundleSetMainBundleForTesting(UPDATE_BUNDLE);
    testplane::StartHeadless("");
    if (!BeforeTheChoice(scratch.Path().string())) {
      std::fprintf(stderr, "the choose dialog did not list the game\n");
      return 1;
    }
    if (std::strcmp(argv[1], "trace") == 0) {
      // Markers in the trace, which look for names that are not there.
      (void)access("/bench-handoff-begin", F_OK);
      OSStatus result = HandOff(game);
      (void)access("/bench-handoff-end", F_OK);
      if (result != noErr) {
        std::fprintf(stderr, "hand-off answered %d\n", static_cast<int>(result));
        status = 1;
      }
    } else {
      long start = Nanos();
      OSStatus result = HandOff(game);
      long handOff = Nanos() - start;
      RemoveHandOff();
      int calls = 0;
      long replay = Replay(game, package, &calls);
      if (result != noErr) status = 1;
      std::printf("%ld %ld %d\n", handOff, replay, calls);
    }
    testplane::Reset();
  }
  return status;
}
