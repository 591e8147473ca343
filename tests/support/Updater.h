// Runs the built updater as a user would, headless, in a scratch folder, and
// reads back what it showed. It runs in the test's private world (Launcher.h).
#pragma once

// The system headers tests have long had from here.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/Launcher.h"
#include "support/Waiting.h"

namespace fs = std::filesystem;

namespace support {

// A folder of its own under the system's temporary folder (or `parent`),
// removed at the end.
class ScratchDir {
 public:
  explicit ScratchDir(const fs::path& parent = fs::temp_directory_path()) {
    std::string pattern = (parent / "updater-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    mPath = mkdtemp(buffer.data());
  }
  ~ScratchDir() {
    std::error_code ignored;
    fs::permissions(mPath, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(mPath, ignored);
  }
  const fs::path& Path() const { return mPath; }
  fs::path operator/(const std::string& name) const { return mPath / name; }

 private:
  fs::path mPath;
};

inline void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// What a program started detached (an opener) writes into `path`, once it is
// there: a test waits for it, within a deadline, rather than reading it as
// soon as the updater has ended. Empty when nothing came.
inline std::string WaitForContent(const fs::path& path,
                                  std::chrono::seconds patience = std::chrono::seconds(20)) {
  std::string content;
  WaitUntil([&] { return !(content = ReadFile(path)).empty(); }, patience,
            std::chrono::milliseconds(5));
  return content;
}

// A copy of the built Update.app that a test may change.
inline fs::path CopyBundle(const ScratchDir& scratch) {
  fs::path copy = scratch / "Update.app";
  fs::copy(UPDATE_BUNDLE, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  return copy;
}

inline fs::path Executable(const fs::path& bundle) {
  return bundle / "Contents/MacOS/Update";
}

struct Run {
  int exitStatus = -1;
  std::vector<std::string> lines;
  std::string stderrText;

  bool Has(const std::string& line) const {
    for (const std::string& each : lines)
      if (each == line) return true;
    return false;
  }
  // Lines that start with prefix.
  std::vector<std::string> Starting(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& each : lines)
      if (each.rfind(prefix, 0) == 0) found.push_back(each);
    return found;
  }
  std::string Text() const {
    std::string text;
    for (const std::string& each : lines) text += each + "\n";
    return text;
  }
};

// Runs the program (its path first, or a name looked up on PATH, then its
// arguments) with that environment in the test's private world, standard
// input from /dev/null, standard error into a file and standard output into
// another when one is named, and answers its exit status (128 + the signal
// when a signal ended it). A run that hangs far beyond any test's need is
// killed.
inline int SpawnProgram(std::vector<std::string> words,
                        const std::map<std::string, std::string>& environment,
                        const fs::path& errorPath, const fs::path& outputPath = {}) {
  Command command;
  command.program = words.front();
  command.arguments.assign(words.begin() + 1, words.end());
  command.environment = environment;
  command.errors = errorPath;
  command.output = outputPath;
  return RunToEnd(command);
}

// Runs the updater of `bundle` that way, without arguments or standard output.
inline int SpawnUpdater(const fs::path& bundle,
                        const std::map<std::string, std::string>& environment,
                        const fs::path& errorPath) {
  return SpawnProgram({Executable(bundle).string()}, environment, errorPath);
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream input(text);
  for (std::string line; std::getline(input, line);) lines.push_back(line);
  return lines;
}

// Runs the updater of `bundle` headless on the script, with the environment's
// TOOLBOX_ and locale settings replaced by `settings` (an empty value unsets one).
inline Run RunUpdater(const fs::path& bundle, const std::string& script,
                      const std::map<std::string, std::string>& settings = {}) {
  ScratchDir scratch;
  fs::path scriptPath = scratch / "script", transcriptPath = scratch / "transcript",
           errorPath = scratch / "stderr";
  WriteFile(scriptPath, script);
  std::map<std::string, std::string> environment = BaseEnvironment();
  environment["TOOLBOX_BACKEND"] = "headless";
  environment["TOOLBOX_SCRIPT"] = scriptPath.string();
  environment["TOOLBOX_TRANSCRIPT"] = transcriptPath.string();
  ApplySettings(environment, settings);
  Run run;
  run.exitStatus = SpawnUpdater(bundle, environment, errorPath);
  run.lines = Lines(ReadFile(transcriptPath));
  run.stderrText = ReadFile(errorPath);
  return run;
}

inline Run RunUpdater(const std::string& script,
                      const std::map<std::string, std::string>& settings = {}) {
  return RunUpdater(UPDATE_BUNDLE, script, settings);
}

}  // namespace support
