// Cases that pass, skip and fail on purpose, for the test of the suite's
// machinery (MachineryTest.cpp), which runs them through ctest; they are no
// part of the suite itself.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/PrivateWorld.h"
#include "support/SkippedCases.h"

namespace {

// As every program that starts programs, this one needs its private world.
TEST(Machinery, Passes) {
  support::RequirePrivateWorld();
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
