// Runs the built updater as a user would, headless, in a scratch folder, and
// reads back what it showed.
#pragma once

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

namespace fs = std::filesystem;

extern char** environ;

namespace support {

// A folder of its own under the system's temporary folder, removed at the end.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "updater-test-XXXXXX").string();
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

// This process's environment without the updater's own settings (TOOLBOX_*)
// and the locale, so that a test says all of them itself.
inline std::map<std::string, std::string> BaseEnvironment() {
  std::map<std::string, std::string> environment;
  for (char** each = environ; *each != nullptr; ++each) {
    std::string entry = *each;
    size_t equals = entry.find('=');
    if (equals == std::string::npos) continue;
    std::string name = entry.substr(0, equals);
    if (name.rfind("TOOLBOX_", 0) == 0 || name == "LANG" || name.rfind("LC_", 0) == 0) continue;
    environment[name] = entry.substr(equals + 1);
  }
  return environment;
}

// Sets each of `settings` in the environment; an empty value unsets one.
inline void ApplySettings(std::map<std::string, std::string>& environment,
                          const std::map<std::string, std::string>& settings) {
  for (auto& [name, value] : settings) {
    if (value.empty()) {
      environment.erase(name);
    } else {
      environment[name] = value;
    }
  }
}

// Runs the program (its path first, then its arguments) with that
// environment, standard input from /dev/null, standard error into a file and
// standard output into another when one is named, and answers its exit
// status (128 + the signal when a signal ended it). A run that hangs far
// beyond any test's need is killed.
inline int SpawnProgram(std::vector<std::string> words,
                        const std::map<std::string, std::string>& environment,
                        const fs::path& errorPath, const fs::path& outputPath = {}) {
  std::vector<std::string> entries;
  for (auto& [name, value] : environment) entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!outputPath.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  int exitStatus = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > giveUp) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  return exitStatus;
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
                      std::map<std::string, std::string> settings = {}) {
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

inline Run RunUpdater(const std::string& script, std::map<std::string, std::string> settings = {}) {
  return RunUpdater(UPDATE_BUNDLE, script, std::move(settings));
}

}  // namespace support
