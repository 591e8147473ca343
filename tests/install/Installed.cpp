/*
 * Installs the build with cmake, runs what was installed and reads back what the runs left behind.
 * Ordinary programs go through RunProgram, while the updater goes through RunHeadless, which feeds
 * it a script and collects its transcript. UpdateTheDemoGame builds on RunHeadless and lays out a
 * scratch folder, where ProgramsThatRan can later read the loader's traces. Nothing is kept
 * between calls except files, so the caller's scratch folder must last until its checks are done.
 */
#include "install/Installed.h"

#include <unistd.h>

#include <algorithm>

namespace install_test {

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  // With /usr/bin:/bin, at goes 0, 9, 14 and passes the size of 13, so the last folder is tried
  // too. Empty entries are skipped below.
  for (size_t at = 0; at <= folders.size();) {
    size_t colon = folders.find(':', at);
    if (colon == std::string::npos) colon = folders.size();
    std::string candidate = folders.substr(at, colon - at) + "/" + name;
    if (colon > at && access(candidate.c_str(), X_OK) == 0) return candidate;
    at = colon + 1;
  }
  return "";
}

Output RunProgram(const std::vector<std::string>& words,
                  const std::map<std::string, std::string>& settings) {
  ScratchDir scratch;
  support::Command command;
  // The list must hold at least the program: front() on an empty one is undefined.
  command.program = words.front();
  command.arguments.assign(words.begin() + 1, words.end());
  support::ApplySettings(command.environment, settings);
  command.output = scratch / "out";
  command.errors = scratch / "err";
  Output output;
  output.status = support::RunToEnd(command, std::chrono::minutes(5));
  output.out = ReadFile(command.output);
  output.err = ReadFile(command.errors);
  return output;
}

// On success *why holds cmake's output too, so only the result tells a failure.
bool InstallBuild(const fs::path& prefix, std::string* why) {
  std::string cmake = FindProgram("cmake");
  if (cmake.empty()) {
    *why = "cmake is not on PATH";
    return false;
  }
  Output run = RunProgram({cmake, "--install", UPDATE_BUILD_DIR, "--prefix", prefix.string()});
  *why = run.out + run.err;
  return run.status == 0;
}

std::map<std::string, std::string> ReadEntry(const fs::path& path) {
  std::map<std::string, std::string> keys;
  std::vector<std::string> lines = support::Lines(ReadFile(path));
  if (lines.empty() || lines.front() != "[Desktop Entry]") return keys;
  for (const std::string& line : lines) {
    // Only the first equals sign splits: Exec=env A=1 gives the key Exec and the value env A=1. A
    // repeated key keeps its last value.
    size_t equals = line.find('=');
    if (equals != std::string::npos) keys[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return keys;
}

std::vector<fs::path> FilesHolding(const fs::path& folder, const std::string& text) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // is_regular_file follows links, so links are ruled out separately; otherwise a linked file
    // would be listed twice.
    if (entry.is_regular_file() && !entry.is_symlink() &&
        ReadFile(entry.path()).find(text) != std::string::npos)
      found.push_back(entry.path());
  }
  return found;
}

std::vector<fs::path> FilesEndingWith(const fs::path& folder, const std::string& ending) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string path = entry.path().string();
    // The size is tested first because the unsigned subtraction below would wrap on a shorter
    // path.
    if (path.size() >= ending.size() &&
        path.compare(path.size() - ending.size(), ending.size(), ending) == 0)
      found.push_back(entry.path());
  }
  return found;
}

std::vector<std::string> ProgramsThatRan(const fs::path& traces) {
  std::vector<std::string> programs;
  const std::string marker = "initialize program: ";
  for (const auto& entry : fs::directory_iterator(traces)) {
    for (const std::string& line : support::Lines(ReadFile(entry.path()))) {
      size_t at = line.find(marker);
      if (at == std::string::npos) continue;
      // Normalizing works on the text alone, turning bin/../lib into lib, so paths compare equal
      // however a launcher spelled them. The parent folder's name then drops shells and other
      // helpers.
      fs::path program = fs::path(line.substr(at + marker.size())).lexically_normal();
      if (program.parent_path().filename() == "MacOS") programs.push_back(program.string());
    }
  }
  // Folder order is unspecified, hence the sort. Duplicates stay, so a program started twice shows
  // twice.
  std::sort(programs.begin(), programs.end());
  return programs;
}

support::Run RunHeadless(const fs::path& program, const std::string& script,
                         std::map<std::string, std::string> settings) {
  ScratchDir scratch;
  // Set after the caller's settings, these three win over entries of the same name.
  settings["TOOLBOX_BACKEND"] = "headless";
  settings["TOOLBOX_SCRIPT"] = (scratch / "script").string();
  settings["TOOLBOX_TRANSCRIPT"] = (scratch / "transcript").string();
  WriteFile(scratch / "script", script);
  std::map<std::string, std::string> environment = support::BaseEnvironment();
  support::ApplySettings(environment, settings);
  support::Run run;
  run.exitStatus = support::SpawnProgram({program.string()}, environment, scratch / "stderr");
  run.lines = support::Lines(ReadFile(scratch / "transcript"));
  run.stderrText = ReadFile(scratch / "stderr");
  return run;
}

support::Run UpdateTheDemoGame(const fs::path& program, const ScratchDir& scratch, fs::path* game) {
  const fs::path demo = UPDATE_BUILD_DIR "/demo";
  *game = scratch / "Applications/Velmara/Velmara.app";
  fs::create_directories(game->parent_path());
  fs::copy(demo / "Velmara-1.0.5/Velmara.app", *game, fs::copy_options::recursive);
  fs::path installerScript = scratch / "installer.script";
  WriteFile(installerScript, "press 'cont'\npress 'agre'\npress 'inst'\npress 'done'\n");
  // The loader does not create this folder. It appends the process id to the ld prefix given
  // below, so each process has its own trace.
  fs::create_directories(scratch / "traces");
  return RunHeadless(program,
                     "opener real " + installerScript.string() + " " +
                         (scratch / "installer.transcript").string() + "\npress 'ok  '\nchoose " +
                         game->string() + "\n",
                     {{"TOOLBOX_APPLICATIONS", (scratch / "Applications").string()},
                      {"XDG_DATA_HOME", (scratch / "data").string()},
                      {"HOME", (scratch / "home").string()},
                      {"LD_DEBUG", "libs"},
                      {"LD_DEBUG_OUTPUT", (scratch / "traces/ld").string()}});
}

}  // namespace install_test
