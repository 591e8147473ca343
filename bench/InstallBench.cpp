// Makes and resets the installer benchmark's scene: a game of many files,
// a patch of some of them as an installer package, and the hand-off files
// that name the game.
//
//   bench_install make DIR FILES GAME_MIB PATCH_MIB [PACKAGE]
//   bench_install reset DIR
//   bench_install run DIR PACKAGE INSTALLER
//
// make: DIR/game/Velmara.app holds FILES files of GAME_MIB MiB in all (in
// folders of 100), DIR/PACKAGE (default Update.pkg) changes PATCH_MIB MiB of
// them, half of it files changed and half files added, and removes one; it
// is signed with the demo publisher's key, as a real package is signed.
// reset: puts the game back at 1.0.5 after an install, and the removed file
// back; the changed files keep their new bytes, which costs an install the
// same.
// run: resets, then installs DIR/PACKAGE with INSTALLER -pkg and prints one
// line: the wall time in microseconds, the installer's peak memory in KiB,
// its exit status, then the microseconds from its start to each step it
// names on standard output.
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

fs::path FileOf(const fs::path& root, size_t index) {
  char name[128];
  snprintf(name, sizeof name, "Contents/Resources/GameData/Part%03zu/File%05zu.dat", index / 100,
           index);
  return root / name;
}

int Make(const fs::path& dir, size_t files, size_t gameMiB, size_t patchMiB,
         const std::string& package) {
  fs::path game = dir / "game/Velmara.app";
  size_t fileSize = (gameMiB << 20) / files;
  if (!fs::exists(game / "Contents/Info.plist")) {
    Write(game / "Contents/Info.plist", Info("1.0.5"));
    Write(game / "Contents/MacOS/Velmara", "#!/bin/sh\n");
    for (size_t i = 0; i < files; ++i) Write(FileOf(game, i), Data(fileSize, i));
  }
  Write(game / "Contents/Resources/GameData/Removed.dat", "goes\n");
  Write(dir / "handoff/_AppName.txt", "Velmara.app\n");
  Write(dir / "handoff/_AppPath.txt", (dir / "game").string() + "/\n");

  fs::path root = dir / (package + ".root");
  fs::remove_all(root);
  Write(root / "Contents/Info.plist", Info("1.0.6"));
  size_t patchFiles = std::max<size_t>(2, (patchMiB << 20) / fileSize);
  for (size_t i = 0; i < patchFiles / 2; ++i) {
    Write(FileOf(root, i * (files / (patchFiles / 2))), Data(fileSize, 1000000 + i));
  }
  for (size_t i = 0; i < patchFiles - patchFiles / 2; ++i) {
    Write(FileOf(root, files + i), Data(fileSize, 2000000 + i));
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

int Reset(const fs::path& dir) {
  fs::path game = dir / "game/Velmara.app";
  fs::remove(game / "Contents/Info.plist");
  Write(game / "Contents/Info.plist", Info("1.0.5"));
  Write(game / "Contents/Resources/GameData/Removed.dat", "goes\n");
  return 0;
}

int Run(const fs::path& dir, const std::string& package, const std::string& installer) {
  Reset(dir);
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  int output[2];
  if (pipe(output) != 0) return 1;
  std::string flag = "-pkg", path = (dir / package).string(), program = installer;
  char* argv[] = {program.data(), flag.data(), path.data(), nullptr};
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
      line.clear();
    }
  }
  close(output[0]);
  int status = 0;
  struct rusage usage;
  wait4(child, &status, 0, &usage);
  long wall = Micros() - start;
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  printf("%ld %ld %d%s\n", wall, usage.ru_maxrss, code, steps.c_str());
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "make" && (argc == 6 || argc == 7)) {
    return Make(argv[2], std::strtoul(argv[3], nullptr, 10), std::strtoul(argv[4], nullptr, 10),
                std::strtoul(argv[5], nullptr, 10), argc == 7 ? argv[6] : "Update.pkg");
  }
  if (mode == "reset" && argc == 3) return Reset(argv[2]);
  if (mode == "run" && argc == 5) return Run(argv[2], argv[3], argv[4]);
  fprintf(stderr,
          "usage: bench_install make DIR FILES GAME_MIB PATCH_MIB [PACKAGE]\n"
          "       bench_install reset DIR\n"
          "       bench_install run DIR PACKAGE INSTALLER\n");
  return 2;
}
