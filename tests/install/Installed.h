// An install of this build (cmake --install) into a prefix of the test's
// own, and runs of what it installed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Updater.h"

namespace install_test {

using support::ReadFile;
using support::ScratchDir;
using support::WriteFile;

// The program's path, found on PATH; empty when it is not installed.
std::string FindProgram(const std::string& name);

// Runs the program with its arguments to its end; its standard output and
// error are kept. Its exit status, or -1.
struct Output {
  int status = -1;
  std::string out, err;
};
Output RunProgram(const std::vector<std::string>& words,
                  const std::map<std::string, std::string>& settings = {});

// Installs the build under `prefix`; false, with cmake's words, when it fails.
bool InstallBuild(const fs::path& prefix, std::string* why);

// The keys of a desktop entry's [Desktop Entry] group; none when it is not one.
std::map<std::string, std::string> ReadEntry(const fs::path& path);

// Every regular file under the folder whose bytes hold `text`.
std::vector<fs::path> FilesHolding(const fs::path& folder, const std::string& text);

// Files under the folder whose path ends with `ending`.
std::vector<fs::path> FilesEndingWith(const fs::path& folder, const std::string& ending);

// The bundles' programs that ran under the loader's watch (LD_DEBUG=libs, its
// output in `traces`): each one's path as it was started, made plain, in
// sorted order.
std::vector<std::string> ProgramsThatRan(const fs::path& traces);

// The program run headless on the script, as support::RunUpdater runs a
// bundle's updater.
support::Run RunHeadless(const fs::path& program, const std::string& script,
                         std::map<std::string, std::string> settings);

// The updater `program` run headless on the demo game at 1.0.5 (copied
// into the scratch folder's Applications): it locates it, and the installer
// that opens the package goes through its panes and applies the update. The
// game's Info.plist after the run is in *game; the programs that ran are
// recorded under scratch/traces.
support::Run UpdateTheDemoGame(const fs::path& program, const ScratchDir& scratch, fs::path* game);

}  // namespace install_test
