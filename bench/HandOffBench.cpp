// One hand-off of a chosen game to the installer, as the Locate command ends:
// the checks of the game, the five files in /tmp/KestrelInstaller, the
// opening of the installer package (the headless backend notes it).
//
//   bench_handoff trace        one hand-off between two marker calls, for strace:
//                              access("/bench-handoff-begin"), access("/bench-handoff-end")
//   bench_handoff time RUNS    prints, per run, the hand-off's time and the time of
//                              the same system calls made directly (nanoseconds),
//                              and how many calls that replay made
//
// /tmp/KestrelInstaller is removed afterwards.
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
#include "support/GameBundle.h"
#include "testing/TestPlane.h"

OSStatus HandOffOriginalApp(char* path);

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

OSStatus HandOff(const std::string& game) {
  char path[2048];
  std::snprintf(path, sizeof path, "%s", game.c_str());
  return HandOffOriginalApp(path);
}

// The same system calls as the hand-off makes them today (strace of
// `bench_handoff trace` lists them), made directly with nothing in between:
// what the hand-off would cost if its own work were free. Answers the time;
// calls gets how many were made, which scripts/bench compares with the trace
// so that a replay gone stale shows.
long Replay(const std::string& game, const std::string& resources, int* calls) {
  int count = 0;
  struct stat status;
  char buffer[4096];
  auto readInfo = [&](const std::string& bundle) {
    stat(bundle.c_str(), &status);
    int file = open((bundle + "/Contents/Info.plist").c_str(), O_RDONLY | O_CLOEXEC);
    fstat(file, &status);
    ssize_t got = read(file, buffer, sizeof buffer);
    (void)got;
    close(file);
    count += 5;
  };
  auto findResource = [&](const std::string& bundle, const std::string& name) {
    std::string base = bundle + "/Contents/Resources/";
    lstat((base + "English.lproj/" + name).c_str(), &status);
    lstat((base + "en.lproj/" + name).c_str(), &status);
    lstat((base + name).c_str(), &status);
    count += 3;
  };
  std::string package = "Update (US).pkg";
  std::string data = game + "/Contents/Resources/GameData";
  long start = Nanos();
  readInfo(game);
  readInfo(game);
  findResource(game, "GameData");
  stat(data.c_str(), &status);
  lstat(data.c_str(), &status);
  lstat(data.c_str(), &status);
  count += 3;
  mkdir("/tmp/KestrelInstaller/", 0777);
  int directory = open(kDirectory, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  fstat(directory, &status);
  fchmod(directory, 0777);
  count += 4;
  int files[5];
  for (int i = 0; i < 5; ++i) {
    files[i] = openat(directory, kFiles[i],
                      O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    // New files are empty already: the hand-off empties only those that are not.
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
  std::string bundle = std::string(UPDATE_BUNDLE);
  findResource(bundle, package);
  stat((resources + "/" + package).c_str(), &status);
  count += 1;
  readInfo(resources + "/" + package);
  long elapsed = Nanos() - start;
  *calls = count;
  return elapsed;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s trace | time RUNS\n", argv[0]);
    return 2;
  }
  support::ScratchDir scratch;
  std::string game = support::MakeGame(scratch.Path()).string();
  std::string resources = std::string(UPDATE_BUNDLE) + "/Contents/Resources";
  host::BundleSetMainBundleForTesting(UPDATE_BUNDLE);
  testplane::StartHeadless("");
  RemoveHandOff();

  int status = 0;
  if (std::strcmp(argv[1], "trace") == 0) {
    // Everything the first hand-off would set up once is set up before the
    // marker: the process's first use of the toolbox is not the hand-off's.
    HandOff(game);
    RemoveHandOff();
    access("/bench-handoff-begin", F_OK);
    OSStatus result = HandOff(game);
    access("/bench-handoff-end", F_OK);
    if (result != noErr) {
      std::fprintf(stderr, "hand-off answered %d\n", static_cast<int>(result));
      status = 1;
    }
  } else if (std::strcmp(argv[1], "time") == 0 && argc == 3) {
    int runs = std::atoi(argv[2]);
    for (int run = 0; run < runs; ++run) {
      RemoveHandOff();
      long start = Nanos();
      OSStatus result = HandOff(game);
      long handOff = Nanos() - start;
      RemoveHandOff();
      int calls = 0;
      long replay = Replay(game, resources, &calls);
      if (result != noErr || replay < 0) status = 1;
      std::printf("%ld %ld %d\n", handOff, replay, calls);
    }
  } else {
    status = 2;
  }
  RemoveHandOff();
  testplane::Reset();
  return status;
}
