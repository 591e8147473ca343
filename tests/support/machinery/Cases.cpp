// Cases that pass, skip and fail on purpose, for the test of the suite's
// machinery (MachineryTest.cpp), which runs them through ctest; they are no
// part of the suite itself.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/Launcher.h"
#include "support/SkippedCases.h"

namespace {

TEST(Machinery, Passes) {}

// A program it starts writes into its home and its XDG folders, as programs
// do; they are the test's own.
TEST(Machinery, StartsAProgramThatWritesIntoItsHome) {
  support::Command command;
  command.program = "/bin/sh";
  command.arguments = {
      "-c",
      "for folder in \"$HOME\" \"$XDG_RUNTIME_DIR\" "
      "\"${XDG_CONFIG_HOME:-$HOME/.config}\" \"${XDG_CACHE_HOME:-$HOME/.cache}\" "
      "\"${XDG_DATA_HOME:-$HOME/.local/share}\" "
      "\"${XDG_STATE_HOME:-$HOME/.local/state}\"; do "
      "mkdir -p \"$folder\" && echo written > \"$folder/written\" || exit 1; done"};
  EXPECT_EQ(support::RunToEnd(command), 0);
}

TEST(Machinery, SkipsACaseAndPassesTheOthers) {
  support::SkipCase("the case that cannot run here", "what it needs is missing");
  EXPECT_EQ(1 + 1, 2);
}

TEST(Machinery, SkipsACaseAndFailsAnother) {
  support::SkipCase("the case that cannot run here", "what it needs is missing");
  ADD_FAILURE() << "the case that failed";
}

TEST(Machinery, SkipsEverything) {
  GTEST_SKIP() << "nothing of it can run here";
}

TEST(Machinery, FailsAfterPrintingWhatASkipPrints) {
  std::printf("[  SKIPPED ] what a skipped test prints\n");
  ADD_FAILURE() << "the case that failed";
}

}  // namespace
