// TOOLBOX_READY_FD with the desktop front end: a line each time it starts to
// wait for input, in its event loop and in each modal session.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "gtk/DesktopRun.h"

namespace gtk_test {
namespace {

using DesktopReadySignal = DesktopTest;

TEST_F(DesktopReadySignal, TheEventLoopAndTheChooseDialogReportTheirWaits) {
  int ready = open((mScratch / "ready").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ASSERT_GE(ready, 0);
  DesktopResult run =
      Run("press 'ok  '\ncancel\npress 'quit'\n", {{"TOOLBOX_READY_FD", std::to_string(ready)}});
  close(ready);
  ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  // The main window's loop, then the choose dialog's session, then the loop
  // again (a change of the active window may add one more).
  std::vector<std::string> lines = Lines(ReadFile(mScratch / "ready"));
  EXPECT_GE(lines.size(), 3u);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ready"), static_cast<long>(lines.size()));
}

}  // namespace
}  // namespace gtk_test
