// The splash in the colours each kind of terminal has: 24-bit where the
// terminal's entry or COLORTERM says so, else the nearest colours of its
// palette, dithered; its navy sky stays navy in every one.
#include <gtest/gtest.h>

#include <cmath>

#include "backends/terminal/Palette.h"
#include "terminal/ScreenRuns.h"
#include "terminal/TerminalFixture.h"

namespace terminal_test {
namespace {

struct ColourCase {
  const char* name;
  const char* environment;
  Colour::Kind kind;  // of the splash's colours
  ColourMode palette;
};

void PrintTo(const ColourCase& value, std::ostream* out) {
  *out << value.name;
}

class TerminalColours : public TerminalFrontEnd, public ::testing::WithParamInterface<ColourCase> {
 protected:
  // A direct-colour variant of the terminal's entry, made here as
  // ncurses-term has one, so that the test finds it wherever it runs.
  void MakeDirectColourEntry() {
    fs::path source = Scratch() / "tmux-direct.src";
    WriteFile(source,
              "tmux-direct|tmux with direct colour,\n"
              "\tcolors#0x1000000, pairs#0x10000, RGB,\n"
              "\tsetaf=\\E[%?%p1%{8}%<%t3%p1%d%e38;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;"
              "%p1%{255}%&%d%;m,\n"
              "\tsetab=\\E[%?%p1%{8}%<%t4%p1%d%e48;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;"
              "%p1%{255}%&%d%;m,\n"
              "\tuse=tmux-256color,\n");
    int status = 0;
    terminal_test::Run(
        "tic -x -o " + Quote((Scratch() / "terminfo").string()) + " " + Quote(source.string()),
        &status);
    ASSERT_EQ(status, 0);
  }
};

// The RGB a colour of the screen shows, as xterm shows it by default.
uint32_t Shown(const Colour& colour) {
  switch (colour.kind) {
    case Colour::kDirect:
      return colour.value;
    case Colour::kBasic:
    case Colour::kPalette:
      return ColourRGB(ColourMode::k256, static_cast<int>(colour.value));
    default:
      return 0;
  }
}

TEST_P(TerminalColours, SplashUsesWhatTheTerminalHasAndItsSkyStaysNavy) {
  const ColourCase& test = GetParam();
  MakeDirectColourEntry();
  Launch(test.environment);
  WaitForMainWindow();
  // The picture's cells, row by row, with the runs they are drawn in.
  std::vector<std::vector<StyledRun>> lines;
  std::istringstream capture(mSession.Tmux("capture-pane -p -e -t main"));
  for (std::string line; std::getline(capture, line);) lines.push_back(StyledRuns(line));
  std::vector<std::vector<ScreenCell>> splash;
  for (const auto& runs : lines) {
    std::vector<ScreenCell> picture;
    for (const ScreenCell& cell : CellsOf(runs))
      if (IsPictureCell(cell)) picture.push_back(cell);
    if (!picture.empty()) splash.push_back(picture);
  }
  mSession.SendKeys("C-q");
  ASSERT_TRUE(WaitForEnd()) << mSession.Screen();
  if (test.palette == ColourMode::kNone) {
    // Without colours the picture's place is a plain frame.
    EXPECT_TRUE(splash.empty());
    return;
  }
  ASSERT_EQ(splash.size(), 9u) << mSession.Screen();
  // Every half of every cell in the kind of colour the terminal has.
  for (const auto& row : splash) {
    EXPECT_EQ(row.size(), 55u);
    for (const ScreenCell& cell : row) {
      auto [upper, lower] = Halves(cell);
      for (const Colour& colour : {upper, lower}) {
        EXPECT_EQ(colour.kind, test.kind) << colour.value;
        if (test.palette == ColourMode::kEight) {
          EXPECT_LT(colour.value, 8u);
        } else if (test.palette == ColourMode::k256) {
          EXPECT_GE(colour.value, 16u);
        }
      }
    }
  }
  // The sky's first row, averaged as light mixes: blue above red and green.
  double red = 0, green = 0, blue = 0, halves = 0;
  for (const ScreenCell& cell : splash.front()) {
    auto [upper, lower] = Halves(cell);
    for (const Colour& colour : {upper, lower}) {
      uint32_t rgb = Shown(colour);
      red += std::pow(((rgb >> 16) & 0xff) / 255.0, 2.2);
      green += std::pow(((rgb >> 8) & 0xff) / 255.0, 2.2);
      blue += std::pow((rgb & 0xff) / 255.0, 2.2);
      ++halves;
    }
  }
  EXPECT_GT(blue / halves, 1.5 * std::max(red, green) / halves)
      << "red " << red / halves << " green " << green / halves << " blue " << blue / halves;
  EXPECT_GT(blue / halves, 0.02);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TerminalColours,
    ::testing::Values(
        ColourCase{"TrueColourFromColorterm",
                   "TERMINFO_DIRS=terminfo: TERM=tmux-256color COLORTERM=truecolor",
                   Colour::kDirect, ColourMode::kDirect},
        ColourCase{"XtermDirect", "TERM=xterm-direct COLORTERM=", Colour::kDirect,
                   ColourMode::kDirect},
        ColourCase{"Palette256", "TERM=tmux-256color COLORTERM=", Colour::kPalette,
                   ColourMode::k256},
        ColourCase{"SixteenColours", "TERM=xterm-16color COLORTERM=", Colour::kBasic,
                   ColourMode::kSixteen},
        ColourCase{"EightColours", "TERM=xterm COLORTERM=", Colour::kBasic, ColourMode::kEight},
        ColourCase{"NoColours", "TERM=xterm-mono COLORTERM=", Colour::kDefault, ColourMode::kNone}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace terminal_test
