// The choose dialog's browser listing one big folder through the updater's
// own filter, against the floor: readdir plus one lstat per entry.
//
//   bench_listing make DIR COUNT      fills DIR with COUNT entries (see below)
//   bench_listing nav DIR             one listing through the filter, then exits
//   bench_listing floor DIR           one pass of the floor, then exits
//   bench_listing [benchmark flags]   both in this process, over BENCH_LISTING_DIRS
//
// A folder made here holds, of every hundred entries, 90 plain files, 9 plain
// folders and one game bundle (with its Info.plist), so that the filter sees
// files, folders and packages as a game's folder would show them.
#include <Carbon/Carbon.h>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/Volumes.h"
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

// The floor: what any lister must do, and nothing more.
long Floor(const std::string& folder) {
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) return -1;
  long folders = 0;
  std::string path;
  while (dirent* entry = readdir(directory)) {
    if (entry->d_name[0] == '.') continue;
    path.assign(folder).append("/").append(entry->d_name);
    struct stat status;
    if (lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) ++folders;
  }
  closedir(directory);
  return folders;
}

long Nav(const std::string& folder) {
  NavBrowser browser;
  browser.filter = NavFilterProc;
  browser.supportPackages = true;
  if (browser.GoTo(folder) != noErr) return -1;
  return static_cast<long>(browser.items.size());
}

void BM_Floor(benchmark::State& state, std::string folder) {
  long folders = 0;
  for (auto _ : state) folders = Floor(folder);
  // The same counters as BM_Nav, as the CSV report wants them.
  state.counters["shown"] = static_cast<double>(folders);
  state.counters["volume_reads_per_listing"] = 0;
}

void BM_Nav(benchmark::State& state, std::string folder) {
  long shown = 0;
  long readsBefore = VolumeFlagsReadCount();
  for (auto _ : state) shown = Nav(folder);
  state.counters["shown"] = static_cast<double>(shown);
  state.counters["volume_reads_per_listing"] =
      static_cast<double>(VolumeFlagsReadCount() - readsBefore) /
      static_cast<double>(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "make") == 0) return Make(argv[2], std::atol(argv[3]));
  if (argc == 3 && std::strcmp(argv[1], "nav") == 0) return Nav(argv[2]) < 0;
  if (argc == 3 && std::strcmp(argv[1], "floor") == 0) return Floor(argv[2]) < 0;

  // BENCH_LISTING_DIRS: folders separated by ':'; each gets both figures.
  const char* dirs = std::getenv("BENCH_LISTING_DIRS");
  std::string list = dirs != nullptr ? dirs : "/usr/bin";
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string folder = list.substr(start, end - start);
    if (!folder.empty()) {
      benchmark::RegisterBenchmark(("BM_Floor/" + folder).c_str(), BM_Floor, folder)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("BM_Nav/" + folder).c_str(), BM_Nav, folder)
          ->Unit(benchmark::kMillisecond);
    }
    start = end + 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
