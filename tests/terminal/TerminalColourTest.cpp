// The splash in the colours each kind of terminal has: 24-bit where the
// terminal's entry or COLORTERM says so, else the nearest colours of its
// palette, dithered without the dither's pattern showing over the picture;
// its navy sky stays navy in every one. Without colours (or with NO_COLOR)
// it is drawn in shades of the terminal's own colour.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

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

// The splash's cells on the screen, row by row: each cell's upper and lower
// halves' colours; and the rows drawn in shades (characters of a ramp in
// the terminal's own colour), each as its text.
struct Splash {
  std::vector<std::vector<std::pair<Colour, Colour>>> halves;
  std::vector<std::string> shades;
  bool coloured = false;  // any cell of the screen has a colour of its own
};

Splash ReadSplash(const std::string& escaped) {
  Splash splash;
  std::istringstream capture(escaped);
  for (std::string line; std::getline(capture, line);) {
    std::vector<StyledRun> runs = StyledRuns(line);
    std::vector<std::pair<Colour, Colour>> picture;
    std::string shaded;
    for (const ScreenCell& cell : CellsOf(runs)) {
      splash.coloured = splash.coloured || cell.run->foreground.kind != Colour::kDefault ||
                        cell.run->background.kind != Colour::kDefault;
      if (IsPictureCell(cell)) picture.push_back(Halves(cell));
      for (const char* shade : {"\u2591", "\u2592", "\u2593", "\u2588"})
        if (cell.glyph == shade) shaded += cell.glyph;
    }
    if (!picture.empty()) splash.halves.push_back(picture);
    if (!shaded.empty()) splash.shades.push_back(shaded);
  }
  return splash;
}

TEST_P(TerminalColours, SplashUsesWhatTheTerminalHasAndItsSkyStaysNavy) {
  const ColourCase& test = GetParam();
  MakeDirectColourEntry();
  Launch(test.environment);
  WaitForMainWindow();
  Splash splash = ReadSplash(mSession.Tmux("capture-pane -p -e -t main"));
  mSession.SendKeys("C-q");
  ASSERT_TRUE(WaitForEnd()) << mSession.Screen();
  if (test.palette == ColourMode::kNone) {
    // Without colours the picture is drawn in shades of the terminal's own
    // colour, and nothing on the screen has a colour.
    EXPECT_FALSE(splash.coloured);
    EXPECT_GE(splash.shades.size(), 5u) << mSession.Screen();
    return;
  }
  ASSERT_EQ(splash.halves.size(), 9u) << mSession.Screen();
  // Every half of every cell in the kind of colour the terminal has.
  for (const auto& row : splash.halves) {
    EXPECT_EQ(row.size(), 55u);
    for (auto [upper, lower] : row) {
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
  for (auto [upper, lower] : splash.halves.front()) {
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
        ColourCase{"NoColours", "TERM=xterm-mono COLORTERM=", Colour::kDefault, ColourMode::kNone},
        // Any NO_COLOR but an empty one, whatever the terminal has.
        ColourCase{"NoColorSetting", "TERM=xterm-direct COLORTERM=truecolor NO_COLOR=1",
                   Colour::kDefault, ColourMode::kNone},
        ColourCase{"EmptyNoColorSetting",
                   "TERM=tmux-256color COLORTERM= NO_COLOR=", Colour::kPalette, ColourMode::k256}),
    [](const auto& info) { return std::string(info.param.name); });

// How much the lightness changes from each half of a cell to the one beside
// it, on average: the picture's own detail, and a dither's pattern.
double Texture(const Splash& splash) {
  double sum = 0;
  int pairs = 0;
  for (const auto& row : splash.halves) {
    for (size_t col = 1; col < row.size(); ++col) {
      sum += std::fabs(ToOkLab(Shown(row[col].first)).L - ToOkLab(Shown(row[col - 1].first)).L) +
             std::fabs(ToOkLab(Shown(row[col].second)).L - ToOkLab(Shown(row[col - 1].second)).L);
      pairs += 2;
    }
  }
  return pairs == 0 ? 0 : sum / pairs;
}

// In 256 colours the dither does not lay a pattern over the picture: from
// one half cell to the next its lightness changes little more than the
// 24-bit picture's own does.
TEST_F(TerminalFrontEnd, TheSplashIn256ColoursIsNotAPattern) {
  double texture[2] = {0, 0};
  const char* settings[2] = {"TERM=xterm-direct COLORTERM=", "TERM=tmux-256color COLORTERM="};
  for (int i = 0; i < 2; ++i) {
    fs::remove(Scratch() / "finished");
    Launch(settings[i]);
    WaitForMainWindow();
    Splash splash = ReadSplash(mSession.Tmux("capture-pane -p -e -t main"));
    ASSERT_EQ(splash.halves.size(), 9u) << settings[i] << "\n" << mSession.Screen();
    texture[i] = Texture(splash);
    mSession.SendKeys("C-q");
    ASSERT_TRUE(WaitForEnd()) << mSession.Screen();
  }
  EXPECT_GT(texture[0], 0.0);
  EXPECT_LT(texture[1], 1.5 * texture[0]) << "24-bit " << texture[0] << ", 256 " << texture[1];
}

// The parameters of every SGR sequence ("ESC [ ... m") in what a program
// wrote to its terminal.
std::vector<std::vector<int>> SgrParameters(const std::string& output) {
  std::vector<std::vector<int>> all;
  for (size_t at = output.find("\033["); at != std::string::npos;
       at = output.find("\033[", at + 1)) {
    size_t end = at + 2;
    while (end < output.size() && (output[end] < 0x40 || output[end] > 0x7e)) ++end;
    if (end >= output.size() || output[end] != 'm') continue;
    std::vector<int> parameters;
    std::istringstream list(output.substr(at + 2, end - at - 2));
    for (std::string part; std::getline(list, part, ';');)
      parameters.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
    all.push_back(parameters);
  }
  return all;
}

// Any NO_COLOR but an empty one: the first screen is written without one
// colour sequence, on a terminal that has 24-bit colour; the focus and the
// default button still show.
TEST_F(TerminalFrontEnd, NoColorWritesTheFirstScreenWithoutAColour) {
  fs::path output = Scratch() / "output";
  mSession.Tmux("pipe-pane -o -t main " + Quote("cat > " + Quote(output.string())));
  Launch("TERM=xterm-direct COLORTERM=truecolor NO_COLOR=1");
  WaitForMainWindow();
  std::string escaped = mSession.Tmux("capture-pane -p -e -t main");
  mSession.SendKeys("C-q");
  ASSERT_TRUE(WaitForEnd()) << mSession.Screen();
  mSession.Tmux("pipe-pane -t main");
  std::vector<std::vector<int>> sequences = SgrParameters(ReadFile(output));
  EXPECT_FALSE(sequences.empty()) << "the screen was drawn with no attribute at all";
  std::set<int> colours;
  for (const std::vector<int>& parameters : sequences) {
    for (int code : parameters)
      if ((code >= 30 && code <= 49) || (code >= 90 && code <= 107)) colours.insert(code);
  }
  EXPECT_TRUE(colours.empty()) << colours.size() << " colour codes, the first " << *colours.begin();
  bool focus = false;
  std::istringstream lines(escaped);
  for (std::string line; std::getline(lines, line);) {
    for (const StyledRun& run : StyledRuns(line))
      focus = focus || (run.reverse && Trim(run.text) == "[[ Locate Velmara ]]");
  }
  EXPECT_TRUE(focus) << escaped;
}

}  // namespace
}  // namespace terminal_test
