// The choose dialog's browser listing one big folder through the updater's
// own filter, against the floor: readdir plus one fstatat per entry.
//
//   bench_listing make DIR COUNT    fills DIR with COUNT entries (see below)
//   bench_listing pairs DIR PAIRS   warms both, then times the floor and the
//                                   listing in turn, the first of each pair
//                                   alternating; one line per pair: floor ns,
//                                   listing ns, entries shown
//   bench_listing memory DIR        the heap a browser holds while it shows its
//                                   listing of DIR, and what stays once it is
//                                   gone: entries shown, bytes held, bytes left
//   bench_listing nav DIR           one listing through the filter, then exits
//
// A folder made here holds, of every hundred entries, 90 plain files, 9 plain
// folders and one game bundle (with its Info.plist), so that the filter sees
// files, folders and packages as a game's folder would show them.
#include <Carbon/Carbon.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "FloorWalk.h"
#include "nav/NavBrowser.h"

Boolean NavFilterProc(AEDesc* item, void* info, void* callBackUD, NavFilterModes filterMode);

namespace {

const char kInfoPlist[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<plist version=\"1.0\"><dict>\n"
    "<key>CFBundlePackageType</key><string>APPL</string>\n"
    "<key>CFBundleSignature</key><string>Vlmr</string>\n"
    "<key>CFBundleVersion</key><string>1.0.5</string>\n"
    "</dict></plist>\n";

bool WriteText(const std::string& path, const char* text) {
  int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) return false;
  size_t length = std::strlen(text);
  bool written = write(file, text, length) == static_cast<ssize_t>(length);
  return close(file) == 0 && written;
}

int Make(const std::string& folder, long count) {
  if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return 1;
  for (long i = 0; i < count; ++i) {
    char name[64];
    std::string path;
    switch (i % 100) {
      case 0:
        std::snprintf(name, sizeof name, "Game %06ld.app", i);
        path = folder + "/" + name;
        if (mkdir(path.c_str(), 0755) != 0 || mkdir((path + "/Contents").c_str(), 0755) != 0 ||
            !WriteText(path + "/Contents/Info.plist", kInfoPlist))
          return 1;
        break;
      case 1:
      case 12:
      case 23:
      case 34:
      case 45:
      case 56:
      case 67:
      case 78:
      case 89:
        std::snprintf(name, sizeof name, "Folder %06ld", i);
        path = folder + "/" + name;
        if (mkdir(path.c_str(), 0755) != 0) return 1;
        break;
      default:
        std::snprintf(name, sizeof name, "file-%06ld.dat", i);
        if (!WriteText(folder + "/" + name, "")) return 1;
    }
  }
  return 0;
}

long Nanos() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000L + now.tv_nsec;
}

long Nav(const std::string& folder) {
  NavBrowser browser;
  browser.filter = NavFilterProc;
  browser.supportPackages = true;
  if (browser.GoTo(folder) != noErr) return -1;
  return static_cast<long>(browser.items.size());
}

int Pairs(const std::string& folder, int pairs) {
  if (bench::FloorWalk(folder) < 0 || Nav(folder) < 0) return 1;  // both on a warm cache
  for (int pair = 0; pair < pairs; ++pair) {
    long floor = 0, nav = 0, shown = 0;
    for (int turn = 0; turn < 2; ++turn) {
      long start = Nanos();
      if ((turn == 0) == (pair % 2 == 0)) {
        if (bench::FloorWalk(folder) < 0) return 1;
        floor = Nanos() - start;
      } else {
        shown = Nav(folder);
        if (shown < 0) return 1;
        nav = Nanos() - start;
      }
    }
    std::printf("%ld %ld %ld\n", floor, nav, shown);
  }
  return 0;
}

long HeapInUse() {
  struct mallinfo2 info = mallinfo2();
  return static_cast<long>(info.uordblks + info.hblkhd);
}

// What a listing costs in memory for as long as the dialog shows it, and
// what of it stays once the dialog has gone (a table that grows with every
// item ever listed would show there).
int Memory(const std::string& folder) {
  Nav(folder);  // the process's first listing makes what lasts for the process
  long before = HeapInUse();
  auto browser = std::make_unique<NavBrowser>();
  browser->filter = NavFilterProc;
  browser->supportPackages = true;
  if (browser->GoTo(folder) != noErr) return 1;
  long shown = static_cast<long>(browser->items.size());
  long held = HeapInUse() - before;
  browser.reset();
  long left = HeapInUse() - before;
  std::printf("%ld %ld %ld\n", shown, held, left);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "make") == 0) return Make(argv[2], std::atol(argv[3]));
  if (argc == 4 && std::strcmp(argv[1], "pairs") == 0) return Pairs(argv[2], std::atoi(argv[3]));
  if (argc == 3 && std::strcmp(argv[1], "memory") == 0) return Memory(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "nav") == 0) return Nav(argv[2]) < 0;
  std::fprintf(stderr, "usage: %s make DIR COUNT | pairs DIR PAIRS | memory DIR | nav DIR\n",
               argv[0]);
  return 2;
}
