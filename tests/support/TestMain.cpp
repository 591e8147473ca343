// The main function of every test program.
#include <gtest/gtest.h>

#include "support/PrivateWorld.h"
#include "support/SkippedCases.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  support::CheckPrivateWorld();
  support::ReportSkippedCases();
  return support::ExitStatus(RUN_ALL_TESTS());
}
