// The main window and its choose dialog in terminals of many sizes: centred,
// whole down to 50x16 with the splash shrinking and then gone, and in
// smaller ones still scrolled to the focused button; the dialog's keys never
// cut.
#include <gtest/gtest.h>

#include "terminal/ScreenRuns.h"
#include "terminal/TerminalFixture.h"

namespace terminal_test {
namespace {

const char* kWelcome = "Welcome to the Velmara Update 1.0.6.";
const char* kInfo =
    "This updater applies the patch Velm 1.0.6 to Velmara. Press Locate and choose your copy of "
    "the game; the installer then does the rest.";

// The window's frame on the screen, and what it holds.
struct Shown {
  int top = -1, left = -1, bottom = -1, right = -1;
  std::string text;      // the lines inside the frame, joined by blanks
  int pictureRows = 0;   // rows of the splash
  int pictureWidth = 0;  // cells of its first row
  bool arrows = false;   // the frame says there is more to scroll to
};

std::string Collapsed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  return Trim(out);
}

// From the screen as capture-pane -e writes it (the texts here have no wide
// characters: a character is a cell).
Shown ReadWindow(const std::string& escaped) {
  Shown shown;
  std::vector<std::vector<StyledRun>> runs;
  std::vector<std::vector<ScreenCell>> screen;
  std::istringstream lines(escaped);
  for (std::string line; std::getline(lines, line);) runs.push_back(StyledRuns(line));
  screen.reserve(runs.size());
  for (const auto& line : runs) screen.push_back(CellsOf(line));
  for (size_t row = 1; row < screen.size() && shown.top < 0; ++row) {
    for (size_t col = 0; col < screen[row].size(); ++col) {
      if (screen[row][col].glyph != "\u250c") continue;
      shown.top = static_cast<int>(row);
      shown.left = static_cast<int>(col);
      for (size_t end = col + 1; end < screen[row].size(); ++end)
        if (screen[row][end].glyph == "\u2510") shown.right = static_cast<int>(end);
      break;
    }
  }
  if (shown.top < 0 || shown.right < 0) return Shown{};
  for (size_t row = shown.top + 1; row < screen.size(); ++row) {
    const auto& cells = screen[row];
    if (static_cast<int>(cells.size()) > shown.left && cells[shown.left].glyph == "\u2514") {
      shown.bottom = static_cast<int>(row);
      break;
    }
    std::string inside;
    int picture = 0;
    for (int col = shown.left + 1; col < shown.right && col < static_cast<int>(cells.size());
         ++col) {
      bool inPicture = IsPictureCell(cells[col]);
      picture += inPicture;
      inside += inPicture ? " " : cells[col].glyph;
    }
    if (shown.right < static_cast<int>(cells.size()) &&
        (cells[shown.right].glyph == "\u2191" || cells[shown.right].glyph == "\u2193"))
      shown.arrows = true;
    if (picture > 0) {
      if (shown.pictureRows++ == 0) shown.pictureWidth = picture;
    }
    shown.text += inside + " ";
  }
  shown.text = Collapsed(shown.text);
  return shown;
}

// The buttons drawn reversed: the one with the focus.
std::vector<std::string> ReversedButtons(const std::string& escaped) {
  std::vector<std::string> titles;
  std::istringstream lines(escaped);
  for (std::string line; std::getline(lines, line);) {
    for (const StyledRun& run : StyledRuns(line)) {
      std::string text = Trim(run.text);
      if (run.reverse && text.size() > 2 && text.front() == '[') titles.push_back(text);
    }
  }
  return titles;
}

enum class Splash { kWhole, kShrunk, kGone };

struct SizeCase {
  const char* name;
  int width, height;
  Splash splash;
  bool whole;  // every text and both buttons on the screen at once
};

void PrintTo(const SizeCase& value, std::ostream* out) {
  *out << value.name;
}

class TerminalSizes : public TerminalFrontEnd, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(TerminalSizes, MainWindowAndChooseDialogFitTheScreen) {
  const SizeCase& test = GetParam();
  MakeGame();
  mSession.Tmux("resize-window -t main -x " + std::to_string(test.width) + " -y " +
                std::to_string(test.height));
  Launch();
  WaitForMainWindow();
  std::string screen = mSession.Screen();
  std::string escaped = mSession.Tmux("capture-pane -p -e -t main");
  Shown shown = ReadWindow(escaped);
  ASSERT_GE(shown.bottom, 0) << screen;

  // Centred below the menu bar, to a cell.
  int leftMargin = shown.left, rightMargin = test.width - 1 - shown.right;
  int topMargin = shown.top - 1, bottomMargin = test.height - 1 - shown.bottom;
  EXPECT_LE(std::abs(leftMargin - rightMargin), 1) << screen;
  EXPECT_LE(std::abs(topMargin - bottomMargin), 1) << screen;
  EXPECT_GE(topMargin, 0) << screen;

  switch (test.splash) {
    case Splash::kWhole:
      EXPECT_EQ(shown.pictureRows, 9) << screen;
      EXPECT_EQ(shown.pictureWidth, 55) << screen;
      break;
    case Splash::kShrunk:
      // Smaller, keeping its shape: 55 cells by 9 rows.
      EXPECT_GE(shown.pictureRows, 3) << screen;
      EXPECT_LT(shown.pictureRows, 9) << screen;
      EXPECT_NEAR(shown.pictureWidth, shown.pictureRows * 55.0 / 9, 2) << screen;
      break;
    case Splash::kGone:
      EXPECT_EQ(shown.pictureRows, 0) << screen;
      break;
  }
  if (test.whole) {
    EXPECT_NE(shown.text.find(kWelcome), std::string::npos) << shown.text;
    EXPECT_NE(shown.text.find(kInfo), std::string::npos) << shown.text;
    EXPECT_NE(shown.text.find("[ Quit ] [[ Locate Velmara ]]"), std::string::npos) << screen;
    EXPECT_FALSE(shown.arrows) << screen;
  } else {
    EXPECT_TRUE(shown.arrows) << screen;
  }

  // The focused button is on the screen, also after the focus moves.
  EXPECT_EQ(ReversedButtons(escaped), std::vector<std::string>{"[[ Locate Velmara ]]"}) << screen;
  mSession.SendKeys("BTab");
  WaitUntilReadingKeys();
  EXPECT_TRUE(mSession.WaitForScreen([&](const std::string&) {
    return ReversedButtons(mSession.Tmux("capture-pane -p -e -t main")) ==
           std::vector<std::string>{"[ Quit ]"};
  })) << mSession.Screen();
  mSession.SendKeys("Tab");
  WaitUntilReadingKeys();

  // The choose dialog keeps its list and both buttons on the screen (the
  // narrowest cuts Cancel's label), below the menu bar.
  mSession.SendKeys("Enter");
  ASSERT_TRUE(mSession.WaitForText("[[ Choose ]]")) << mSession.Screen();
  screen = mSession.Screen();
  for (const char* text : {"[ Cancel", "Velmara.app", "Folder: ", "  Update  File"})
    EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
  // Its keys are shown whole where they are shown.
  for (const std::string& line : mSession.ScreenLines()) {
    if (line.find("Enter: ") != std::string::npos || line.find("Esc: ") != std::string::npos) {
      EXPECT_EQ(line.find("\u2026"), std::string::npos) << line;
    }
  }
  WaitUntilReadingKeys();
  mSession.SendKeys("Escape");
  ASSERT_TRUE(mSession.WaitForScreen([](const std::string& screen) {
    return screen.find("[[ Choose ]]") == std::string::npos;
  })) << mSession.Screen();
  WaitUntilReadingKeys();
  mSession.SendKeys("C-q");
  ASSERT_TRUE(WaitForEnd()) << mSession.Screen();
  EXPECT_EQ(ExitStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TerminalSizes,
                         ::testing::Values(SizeCase{"Large200x60", 200, 60, Splash::kWhole, true},
                                           SizeCase{"Standard80x24", 80, 24, Splash::kWhole, true},
                                           SizeCase{"Narrower70x24", 70, 24, Splash::kWhole, true},
                                           SizeCase{"Shorter80x22", 80, 22, Splash::kWhole, true},
                                           SizeCase{"Small64x20", 64, 20, Splash::kShrunk, true},
                                           SizeCase{"Small56x18", 56, 18, Splash::kShrunk, true},
                                           SizeCase{"Compact50x16", 50, 16, Splash::kGone, true},
                                           SizeCase{"Tiny30x10", 30, 10, Splash::kGone, false},
                                           SizeCase{"Tiniest26x8", 26, 8, Splash::kGone, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// An alert keeps all it says and its buttons in a small terminal: its blank
// lines go first, then its kind.
TEST_F(TerminalFrontEnd, AlertsKeepTheirTextInSmallTerminals) {
  const char* message =
      "This update needs Mac OS X 10.5.6 or later. You can go on, but the update may not work.";
  for (auto [width, height] : {std::pair{80, 24}, {40, 10}, {26, 8}}) {
    fs::remove(Scratch() / "finished");
    mSession.Tmux("resize-window -t main -x " + std::to_string(width) + " -y " +
                  std::to_string(height));
    Launch("TOOLBOX_SYSTEM_VERSION=0x1055");
    ASSERT_TRUE(mSession.WaitForText("[[ OK ]]")) << mSession.Screen();
    std::string text;
    for (const std::string& line : mSession.ScreenLines()) {
      std::string inside = line;
      for (const char* edge : {"\u2502", "\u250c", "\u2510", "\u2514", "\u2518", "\u2500"})
        for (size_t at; (at = inside.find(edge)) != std::string::npos;) inside.replace(at, 3, " ");
      text += inside + " ";
    }
    text = Collapsed(text);
    EXPECT_NE(text.find(message), std::string::npos) << width << "x" << height << "\n"
                                                     << mSession.Screen();
    EXPECT_NE(text.find("[ Cancel ] [[ OK ]]"), std::string::npos) << mSession.Screen();
    WaitUntilReadingKeys();
    mSession.SendKeys("Tab");
    mSession.SendKeys("Enter");  // Cancel ends the program
    ASSERT_TRUE(WaitForEnd()) << mSession.Screen();
    EXPECT_EQ(ExitStatus(), 0);
  }
}

TEST_F(TerminalFrontEnd, ResizingRedrawsAtOnceCentredInTheNewSize) {
  Launch();
  WaitForMainWindow();
  auto centred = [&](const std::string& screen, int width, int height) {
    std::vector<std::string> lines;
    std::istringstream text(screen);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    Shown shown = ReadWindow(mSession.Tmux("capture-pane -p -e -t main"));
    // The menu bar's hint ends one column before the right edge.
    std::string bar = lines.empty() ? "" : lines[0].substr(0, lines[0].find_last_not_of(' ') + 1);
    return shown.bottom > 0 && DisplayWidth(bar) == width - 1 &&
           std::abs(shown.left - (width - 1 - shown.right)) <= 1 &&
           std::abs(shown.top - 1 - (height - 1 - shown.bottom)) <= 1 &&
           screen.find("[[ Locate Velmara ]]") != std::string::npos;
  };
  EXPECT_TRUE(centred(mSession.Screen(), 100, 40)) << mSession.Screen();
  for (std::pair<int, int> size : {std::pair{70, 24}, {52, 17}, {120, 30}}) {
    const int width = size.first, height = size.second;
    mSession.Tmux("resize-window -t main -x " + std::to_string(width) + " -y " +
                  std::to_string(height));
    EXPECT_TRUE(mSession.WaitForScreen([&](const std::string& screen) {
      return centred(screen, width, height);
    })) << width
        << "x" << height << "\n"
        << mSession.Screen();
  }
  mSession.SendKeys("C-q");
  ASSERT_TRUE(WaitForEnd()) << mSession.Screen();
  ExpectTerminalGivenBack();
}

// While an alert is up it has the keyboard: the window's buttons behind it
// show no focus, and they have it back when it goes.
TEST_F(TerminalFrontEnd, AboutBoxIsHeadedByTheNameAndTakesTheFocus) {
  Launch();
  WaitForMainWindow();
  mSession.SendKeys("F10");
  ASSERT_TRUE(mSession.WaitForText("About Velmara Update")) << mSession.Screen();
  WaitUntilReadingKeys();
  mSession.SendKeys("Enter");
  ASSERT_TRUE(mSession.WaitForText("Version 1.0.6")) << mSession.Screen();
  std::vector<std::string> lines = mSession.ScreenLines();
  std::string screen = mSession.Screen();
  // Titled and headed by the application's name, with no kind of its own.
  size_t title = 0, heading = 0;
  for (size_t row = 0; row < lines.size(); ++row) {
    if (lines[row].find("\u2510") != std::string::npos &&
        lines[row].find("[x]") != std::string::npos &&
        lines[row].find(" Velmara Update ") != std::string::npos)
      title = row;
    if (title > 0 && row == title + 1) heading = lines[row].find("\u2502 Velmara Update");
  }
  EXPECT_GT(title, 1u) << screen;  // not the main window's, at the top
  EXPECT_NE(heading, std::string::npos) << screen;
  EXPECT_EQ(screen.find("[i] "), std::string::npos) << screen;
  EXPECT_EQ(ReversedButtons(mSession.Tmux("capture-pane -p -e -t main")),
            std::vector<std::string>{"[[ OK ]]"})
      << screen;
  WaitUntilReadingKeys();
  mSession.SendKeys("Escape");
  EXPECT_TRUE(mSession.WaitForScreen([&](const std::string& screen) {
    return screen.find("Version 1.0.6") == std::string::npos &&
           ReversedButtons(mSession.Tmux("capture-pane -p -e -t main")) ==
               std::vector<std::string>{"[[ Locate Velmara ]]"};
  })) << mSession.Screen();
  mSession.SendKeys("C-q");
  ASSERT_TRUE(WaitForEnd()) << mSession.Screen();
  EXPECT_EQ(ExitStatus(), 0);
}

}  // namespace
}  // namespace terminal_test
