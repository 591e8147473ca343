// What a terminal is sent for the splash: each cell once, though frames are
// drawn again, and each change of colour in one sequence; and a splash covered by a box, or redrawn
// at another size, comes back as it was.
#include <gtest/gtest.h>

#include "terminal/ScreenRuns.h"
#include "terminal/TerminalFixture.h"

namespace terminal_test {
namespace {

// Whether an SGR sequence's parameters set a colour (rather than putting
// the default colours back, or an attribute).
bool SetsColour(const std::string& parameters) {
  // The first code that sets a colour settles it, so the numbers after a 38 or 48 are not reached:
  // "38;5;4" returns at 38. An empty part counts as 0, the reset; 39 and 49, the default colours,
  // fall outside the ranges.
  std::istringstream list(parameters);
  for (std::string part; std::getline(list, part, ';');) {
    int code = part.empty() ? 0 : std::atoi(part.c_str());
    if (code == 38 || code == 48 || (code >= 30 && code <= 37) || (code >= 40 && code <= 47) ||
        (code >= 90 && code <= 97) || (code >= 100 && code <= 107))
      return true;
  }
  return false;
}

// The output's colour sequences that follow another colour sequence with no
// character between them.
int AdjacentColourSequences(const std::string& output) {
  // Two sequences are adjacent when one starts at the index just past the other. In
  // "\033[31m\033[44mX" the first ends at 5, where the second starts, so the count is 1. No
  // sequence can start at npos, so the first one never counts.
  int adjacent = 0;
  size_t previousEnd = std::string::npos;
  for (size_t at = output.find("\033["); at != std::string::npos;
       at = output.find("\033[", at + 1)) {
    size_t end = at + 2;
    while (end < output.size() && (output[end] < 0x40 || output[end] > 0x7e)) ++end;
    // The output stopped in the middle of a sequence, so there is nothing more to read.
    if (end >= output.size()) break;
    // Skipped sequences leave previousEnd alone, yet still take up space: a reset between two
    // colours keeps them from being adjacent.
    if (output[end] != 'm' || !SetsColour(output.substr(at + 2, end - at - 2))) continue;
    if (previousEnd == at) ++adjacent;
    previousEnd = end + 1;
  }
  return adjacent;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

int PictureCells(const std::string& escaped) {
  int cells = 0;
  std::istringstream lines(escaped);
  for (std::string line; std::getline(lines, line);) {
    std::vector<StyledRun> runs = StyledRuns(line);
    for (const ScreenCell& cell : CellsOf(runs)) cells += IsPictureCell(cell);
  }
  return cells;
}

class PictureOutput : public TerminalFrontEnd, public ::testing::WithParamInterface<const char*> {};

TEST_P(PictureOutput, EachCellIsSentOnceAndEachChangeOfColourInOneSequence) {
  fs::path output = Scratch() / "output";
  // The pipe is opened before the launch, so that it also catches the first drawing. The path is
  // quoted once for the shell that runs cat, and the whole command again as tmux's argument.
  mSession.Tmux("pipe-pane -o -t main " + Quote("cat > " + Quote(output.string())));
  Launch(GetParam());
  WaitForMainWindow();
  // A frame drawn again with the splash as it was sends nothing of it.
  mSession.SendKeys("Tab");
  WaitUntilReadingKeys();
  std::string screen = mSession.Tmux("capture-pane -p -t main");
  std::string escaped = mSession.Tmux("capture-pane -p -e -t main");
  mSession.SendKeys("C-q");
  ASSERT_TRUE(WaitForEnd()) << mSession.Screen();
  mSession.Tmux("pipe-pane -t main");
  std::string sent = ReadFile(output);
  // Without enough picture on the screen, the counts below could agree at zero and prove nothing.
  ASSERT_GT(PictureCells(escaped), 400) << screen;
  EXPECT_EQ(AdjacentColourSequences(sent), 0);
  // A block sent a second time leaves the screen the same but raises the count in the output, say
  // 301 against 300.
  for (const char* block : {"\u2580", "\u2584", "\u2588"})
    EXPECT_EQ(Occurrences(sent, block), Occurrences(screen, block)) << block;
}

INSTANTIATE_TEST_SUITE_P(Terminals, PictureOutput,
                         ::testing::Values("TERM=tmux-256color COLORTERM=",
                                           "TERM=xterm-direct COLORTERM=",
                                           "TERM=xterm-16color COLORTERM="));

TEST_F(TerminalFrontEnd, ASplashCoveredAndUncoveredIsDrawnBack) {
  Launch("TERM=tmux-256color COLORTERM=");
  WaitForMainWindow();
  std::string before = mSession.Tmux("capture-pane -p -e -t main");
  mSession.SendKeys("F10");
  ASSERT_TRUE(mSession.WaitForText("About Velmara Update")) << mSession.Screen();
  WaitUntilReadingKeys();
  mSession.SendKeys("Enter");
  ASSERT_TRUE(mSession.WaitForText("Version 1.0.6")) << mSession.Screen();
  WaitUntilReadingKeys();
  // The box must hide part of the splash, or the comparison at the end would not show that
  // anything was drawn back.
  EXPECT_LT(PictureCells(mSession.Tmux("capture-pane -p -e -t main")), PictureCells(before))
      << "the About box does not cover the splash\n"
      << mSession.Screen();
  mSession.SendKeys("Escape");
  ASSERT_TRUE(mSession.WaitForScreen([](const std::string& screen) {
    return screen.find("Version 1.0.6") == std::string::npos;
  })) << mSession.Screen();
  WaitUntilReadingKeys();
  EXPECT_EQ(mSession.Tmux("capture-pane -p -e -t main"), before) << mSession.Screen();
  mSession.SendKeys("C-q");
  ASSERT_TRUE(WaitForEnd()) << mSession.Screen();
}

TEST_F(TerminalFrontEnd, ResizedThereAndBackTheWindowIsAsItWas) {
  Launch("TERM=xterm-direct COLORTERM=");
  WaitForMainWindow();
  std::string before = mSession.Tmux("capture-pane -p -e -t main");
  // The last size has to be the one `before` was captured at, or the captures could not match.
  for (const char* size : {"-x 80 -y 24", "-x 100 -y 40"}) {
    // The button is already on the old screen, so its text alone would end the wait at once; the
    // screen must also differ from this one.
    std::string shown = mSession.Screen();
    mSession.Tmux(std::string("resize-window -t main ") + size);
    ASSERT_TRUE(mSession.WaitForScreen([&](const std::string& screen) {
      return screen != shown && screen.find("[[ Locate Velmara ]]") != std::string::npos;
    })) << size;
    WaitUntilReadingKeys();
  }
  EXPECT_EQ(mSession.Tmux("capture-pane -p -e -t main"), before) << mSession.Screen();
  mSession.SendKeys("C-q");
  ASSERT_TRUE(WaitForEnd()) << mSession.Screen();
}

}  // namespace
}  // namespace terminal_test
