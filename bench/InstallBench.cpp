// Makes and resets the installer benchmark's scene, and runs the installer
// and its peers on it: a game of many files, a patch of some of them as an
// installer package, and the hand-off files that name the game.
//
//   bench_install make DIR FILES FOLDERS GAME_MIB PATCH_MIB PACKAGE
//   bench_install reset DIR
//   bench_install run DIR PACKAGE INSTALLER [-allowUntrusted]
//   bench_install peer DIR PACKAGE
//   bench_install bsdtar DIR PACKAGE
//
// make: DIR/game/Velmara.app holds FILES files of GAME_MIB MiB in all, in
// FOLDERS folders; DIR/PACKAGE changes PATCH_MIB MiB of them, half of it
// files changed and half files added, and removes one; it is signed with
// the demo publisher's key, as a real package is signed.
// reset: puts the game back at 1.0.5 after an install (the removed file back,
// the added files gone); the changed files keep their new bytes, which costs
// an install the same.
// run: resets, flushes, then installs DIR/PACKAGE with INSTALLER -pkg (and
// -allowUntrusted, for an unsigned copy whose files are then not checked) and
// prints one line: the microseconds to the end of the process, its peak
// memory in KiB (the larger of the installer's and of the removal it leaves
// running), its exit status, the microseconds to its "done" line, to the end
// of that removal, then from its start to each step it names.
// peer: the same, for the per-file form package managers use: each file of
// the payload written as NAME.new, flushed and renamed over NAME, the removed
// file unlinked, each folder changed flushed; one line: microseconds, peak
// KiB, exit status.
// bsdtar: the same line for bsdtar extracting the payload into the game.
#include <archive.h>
#include <archive_entry.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Harness.h"
#include "PackageSigning.h"
#include "PayloadWriter.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* kCreator = "Bnch";

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Bytes no compressor shrinks, the same for the same seed.
std::string Data(size_t size, uint64_t seed) {
  std::string bytes(size, '\0');
  uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  for (size_t i = 0; i + 8 <= size; i += 8) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    for (int k = 0; k < 8; ++k) bytes[i + k] = static_cast<char>(state >> (8 * k));
  }
  return bytes;
}

std::string Info(const std::string& version) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
         "<key>CFBundleExecutable</key><string>Velmara</string>\n"
         "<key>CFBundlePackageType</key><string>APPL</string>\n"
         "<key>CFBundleSignature</key><string>" +
         std::string(kCreator) +
         "</string>\n"
         "<key>CFBundleVersion</key><string>" +
         version + "</string>\n</dict></plist>\n";
}

std::string PackageInfo(const fs::path& dir) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
         "<key>CFBundleIdentifier</key><string>com.example.bench.pkg</string>\n"
         "<key>CFBundleShortVersionString</key><string>1.0.6</string>\n"
         "<key>CFBundleVersion</key><string>1.0.6</string>\n"
         "<key>InstallDestination</key><dict>"
         "<key>HandOffFolder</key><string>" +
         (dir / "handoff").string() +
         "</string>"
         "<key>FolderFile</key><string>_AppPath.txt</string>"
         "<key>NameFile</key><string>_AppName.txt</string></dict>\n"
         "<key>InstallRequirements</key><dict>"
         "<key>CFBundlePackageType</key><string>APPL</string>"
         "<key>CFBundleSignature</key><string>" +
         std::string(kCreator) +
         "</string>"

         "<key>Resources</key><array><string>GameData</string></array></dict>\n"
         "<key>InstallRemovedPaths</key><array>"
         "<string>Contents/Resources/GameData/Removed.dat</string></array>\n"
         "</dict></plist>\n";
}

constexpr const char* kRemoved = "Contents/Resources/GameData/Removed.dat";

// The scene's shape, kept beside it for reset.
struct Shape {
  size_t files = 0, perFolder = 1;
};

fs::path FileOf(const fs::path& root, const Shape& shape, size_t index) {
  char name[128];
  snprintf(name, sizeof name, "Contents/Resources/GameData/Part%03zu/File%06zu.dat",
           index / shape.perFolder, index);
  return root / name;
}

Shape ReadShape(const fs::path& dir) {
  Shape shape;
  std::ifstream(dir / "shape.txt") >> shape.files >> shape.perFolder;
  return shape;
}

int Make(const fs::path& dir, size_t files, size_t folders, size_t gameMiB, size_t patchMiB,
         const std::string& package) {
  fs::path game = dir / "game/Velmara.app";
  size_t fileSize = (gameMiB << 20) / files;
  Shape shape{files, std::max<size_t>(1, files / std::max<size_t>(1, folders))};
  if (!fs::exists(game / "Contents/Info.plist")) {
    Write(dir / "shape.txt", std::to_string(shape.files) + " " + std::to_string(shape.perFolder));
    for (size_t i = 0; i < files; ++i) Write(FileOf(game, shape, i), Data(fileSize, i));
    Write(game / "Contents/MacOS/Velmara", "#!/bin/sh\n");
    Write(game / "Contents/Info.plist", Info("1.0.5"));
  }
  Write(game / kRemoved, "goes\n");
  Write(dir / "handoff/_AppName.txt", "Velmara.app\n");
  Write(dir / "handoff/_AppPath.txt", (dir / "game").string() + "/\n");

  fs::path root = dir / (package + ".root");
  fs::remove_all(root);
  Write(root / "Contents/Info.plist", Info("1.0.6"));
  size_t patchFiles = std::max<size_t>(2, (patchMiB << 20) / fileSize);
  for (size_t i = 0; i < patchFiles / 2; ++i) {
    Write(FileOf(root, shape, i * (files / (patchFiles / 2))), Data(fileSize, 1000000 + i));
  }
  for (size_t i = 0; i < patchFiles - patchFiles / 2; ++i) {
    Write(FileOf(root, shape, files + i), Data(fileSize, 2000000 + i));
  }
  Write(dir / package / "Contents/Info.plist", PackageInfo(dir));
  std::string why;
  if (!WritePayload(root.string(), (dir / package).string(), &why) ||
      !SignPackage((dir / package).string(), DEMO_PUBLISHER_KEY, &why)) {
    fprintf(stderr, "bench_install: %s\n", why.c_str());
    return 1;
  }
  fs::remove_all(root);
  return 0;
}

// Each run starts from the same game, with nothing of the last run's left to
// reach the disk.
int Reset(const fs::path& dir) {
  fs::path game = dir / "game/Velmara.app";
  Shape shape = ReadShape(dir);
  std::error_code error;
  for (size_t i = shape.files; fs::remove(FileOf(game, shape, i), error); ++i) {
  }
  fs::remove(game / "Contents/Info.plist");
  Write(game / "Contents/Info.plist", Info("1.0.5"));
  Write(game / kRemoved, "goes\n");
  sync();
  return 0;
}

// What a child process cost, as the line of `run`, `peer` and `bsdtar` begins.
struct Cost {
  long micros = 0, kib = 0;
  int status = 0;
};

Cost Reap(pid_t child, long start) {
  int status = 0;
  struct rusage usage = {};
  wait4(child, &status, 0, &usage);
  return {Micros() - start, usage.ru_maxrss,
          WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
}

// Runs the words with their output to /dev/null.
int Spawned(std::vector<std::string> words) {
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  long start = Micros();
  pid_t child = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) return 1;
  posix_spawn_file_actions_destroy(&actions);
  Cost cost = Reap(child, start);
  printf("%ld %ld %d\n", cost.micros, cost.kib, cost.status);
  return 0;
}

// The per-file peer's work, in this process.
int PeerWork(const fs::path& dir, const std::string& package) {
  fs::path game = dir / "game/Velmara.app";
  struct archive* in = archive_read_new();
  archive_read_support_filter_gzip(in);
  archive_read_support_format_tar(in);
  std::string payload = (dir / package / "Contents/Archive.pax.gz").string();
  if (archive_read_open_filename(in, payload.c_str(), 64 << 10) != ARCHIVE_OK) return 1;
  std::set<fs::path> folders;
  std::vector<char> block(64 << 10);
  archive_entry* entry = nullptr;
  int status = 0;
  while (status == 0 && archive_read_next_header(in, &entry) == ARCHIVE_OK) {
    fs::path path = game / archive_entry_pathname(entry);
    if (archive_entry_filetype(entry) == AE_IFDIR) {
      if (mkdir(path.c_str(), 0755) == 0) folders.insert(path.parent_path());
      continue;
    }
    fs::path fresh = path.string() + ".new";
    int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return 1;
    la_ssize_t got;
    while ((got = archive_read_data(in, block.data(), block.size())) > 0) {
      if (write(fd, block.data(), static_cast<size_t>(got)) != got) status = 1;
    }
    if (got < 0 || fsync(fd) != 0 || close(fd) != 0 || rename(fresh.c_str(), path.c_str()) != 0) {
      status = 1;
    }
    folders.insert(path.parent_path());
  }
  archive_read_free(in);
  if (unlink((game / kRemoved).c_str()) == 0) folders.insert((game / kRemoved).parent_path());
  for (const fs::path& folder : folders) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0) status = 1;
    if (fd >= 0) close(fd);
  }
  return status;
}

int Run(const fs::path& dir, const std::string& package, const std::string& installer,
        bool allowUntrusted) {
  Reset(dir);
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  setenv("LC_ALL", "C", 1);
  // The removal the installer leaves running becomes this process's child.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  int output[2];
  if (pipe(output) != 0) return 1;
  std::string flag = "-pkg", path = (dir / package).string(), program = installer;
  std::string untrusted = "-allowUntrusted";
  char* argv[] = {program.data(), flag.data(), path.data(),
                  allowUntrusted ? untrusted.data() : nullptr, nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  long start = Micros();
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ) != 0) return 1;
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);
  // A step's line ends in "…": the time it was seen.
  std::string steps, line;
  long done = 0;
  char buffer[4096];
  ssize_t got;
  while ((got = read(output[0], buffer, sizeof buffer)) > 0) {
    long now = Micros();
    for (ssize_t i = 0; i < got; ++i) {
      if (buffer[i] != '\n') {
        line += buffer[i];
        continue;
      }
      if (line.size() >= 3 && line.compare(line.size() - 3, 3, "\xE2\x80\xA6") == 0) {
        steps += " " + std::to_string(now - start);
      }
      if (line.rfind("The update was installed", 0) == 0) done = now - start;
      line.clear();
    }
  }
  close(output[0]);
  Cost ran = Reap(child, start);
  // Then what it left running, now this process's child.
  Cost removal = ran;
  siginfo_t left = {};
  while (waitid(P_ALL, 0, &left, WEXITED | WNOWAIT) == 0) {
    removal = Reap(left.si_pid, start);
    removal.kib = std::max(removal.kib, ran.kib);
  }
  printf("%ld %ld %d %ld %ld%s\n", ran.micros, removal.kib, ran.status, done, removal.micros,
         steps.c_str());
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  std::string mode = argc > 1 ? argv[1] : "";
  auto number = [&](int i) { return std::strtoul(argv[i], nullptr, 10); };
  if (mode == "make" && argc == 8) {
    return Make(argv[2], number(3), number(4), number(5), number(6), argv[7]);
  }
  if (mode == "reset" && argc == 3) return Reset(argv[2]);
  if (mode == "run" && argc == 5) return Run(argv[2], argv[3], argv[4], false);
  if (mode == "run" && argc == 6 && std::string(argv[5]) == "-allowUntrusted") {
    return Run(argv[2], argv[3], argv[4], true);
  }
  if (mode == "peer" && argc == 4) {
    Reset(argv[2]);
    return Spawned({"/proc/self/exe", "peer-work", argv[2], argv[3]});
  }
  if (mode == "peer-work" && argc == 4) return PeerWork(argv[2], argv[3]);
  if (mode == "bsdtar" && argc == 4) {
    Reset(argv[2]);
    fs::path dir = argv[2];
    return Spawned({"bsdtar", "-xf", (dir / argv[3] / "Contents/Archive.pax.gz").string(), "-C",
                    (dir / "game/Velmara.app").string()});
  }
  fprintf(stderr,
          "usage: bench_install make DIR FILES FOLDERS GAME_MIB PATCH_MIB PACKAGE\n"
          "       bench_install reset DIR\n"
          "       bench_install run DIR PACKAGE INSTALLER [-allowUntrusted]\n"
          "       bench_install peer|bsdtar DIR PACKAGE\n");
  return 2;
}
