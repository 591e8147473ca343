// The Locate flow end to end: the built updater, a scratch Applications
// folder with a real copy of the game, and the hand-off directory at its real
// path, which is the test's own in its private world.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/GameBundle.h"
#include "support/Updater.h"

namespace locate {

inline const fs::path kHandOff = "/tmp/KestrelInstaller";

inline void RemoveHandOff() {
  std::error_code ignored;
  fs::remove_all(kHandOff, ignored);
  fs::remove(kHandOff, ignored);
}

inline std::string Quote(const std::string& text) {
  return "\"" + text + "\"";
}

class LocateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RemoveHandOff();
    mApplications = mScratch / "Applications";
    fs::create_directories(mApplications);
  }
  void TearDown() override { RemoveHandOff(); }

  fs::path Game(const std::string& folder = "Velmara", const support::GameSpec& game = {}) {
    return support::MakeGame(mApplications / folder, "Velmara.app", game);
  }

  support::Run Locate(const std::string& script, std::map<std::string, std::string> settings = {},
                      const fs::path& bundle = UPDATE_BUNDLE) {
    settings.emplace("TOOLBOX_APPLICATIONS", mApplications.string());
    auto run = support::RunUpdater(bundle, script, settings);
    ExpectNothingLeftOver(run);
    return run;
  }

  // Every string, URL, dialog and descriptor the locate operation made is gone.
  static void ExpectNothingLeftOver(const support::Run& run) {
    auto alive = run.Starting("alive");
    if (alive.empty()) return;  // the run ended early; its test says why
    for (const char* leftover : {"CFString", "CFURL", "CFBundle", "event-retains", "nib-references",
                                 "dialogs", "descriptors"})
      EXPECT_EQ(alive[0].find(leftover), std::string::npos) << alive[0];
  }

  support::ScratchDir mScratch;
  fs::path mApplications;
};

inline const std::string kProblem = "alert stop \"The update could not be prepared.\" explanation ";

inline std::string ProblemAlert(int code) {
  return kProblem + "\"Error = " + std::to_string(code) + "\" buttons \"OK\"=1 default 1 cancel 0";
}

}  // namespace locate
