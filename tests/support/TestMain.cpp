// The main function of every test program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/PrivateWorld.h"
#include "support/SkippedCases.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The files a test makes, and those of the programs it starts, get the same
  // modes whatever the umask of the user who runs the tests.
  umask(022);
  support::CheckPrivateWorld();
  support::ReportSkippedCases();
  return support::ExitStatus(RUN_ALL_TESTS());
}
