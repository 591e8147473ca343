// The installer's window in a real terminal (tmux), started on the demo
// package as Launch Services starts it: the whole road at every size, each
// pane inside its frame, the steps whole (or left out) and the current one
// marked, the buttons clear of the border, through a resize during the
// install; and what the panes show where a terminal has no dim and no
// colours (vt100).
#include <gtest/gtest.h>
#include <signal.h>

#include "support/NamedPackage.h"
#include "terminal/ScreenRuns.h"
#include "terminal/TmuxSession.h"

namespace terminal_test {
namespace {

const fs::path kDemo = UPDATE_BUILD_DIR "/demo";
// The testing copy, which stops where the test asks it to.
const std::string kInstaller = INSTALLER_TEST_BUNDLE "/Contents/MacOS/Installer";
const std::string kPackage = UPDATE_BUNDLE "/Contents/Resources/Update (US).pkg";
const std::vector<std::string> kSteps = {"Introduction", "Licence", "Destination", "Installation",
                                         "Summary"};
const std::string kTitle = " Install Update (US) ";

// The screen as capture-pane -e writes it, cell by cell, and the window's
// frame on it.
class Screen {
 public:
  explicit Screen(const std::string& escaped) : mText(escaped) {
    std::istringstream lines(escaped);
    for (std::string line; std::getline(lines, line);) mRuns.push_back(StyledRuns(line));
    for (const auto& runs : mRuns) mCells.push_back(CellsOf(runs));
    for (size_t row = 1; row < mCells.size() && mTop < 0; ++row) {
      for (size_t col = 0; col < mCells[row].size(); ++col) {
        if (mCells[row][col].glyph != "\u250c") continue;
        mTop = static_cast<int>(row);
        mLeft = static_cast<int>(col);
        for (size_t end = col + 1; end < mCells[row].size(); ++end)
          if (mCells[row][end].glyph == "\u2510") mRight = static_cast<int>(end);
        break;
      }
    }
    for (int row = mTop + 1; mTop >= 0 && row < static_cast<int>(mCells.size()); ++row) {
      if (Glyph(row, mLeft) == "\u2514") {
        mBottom = row;
        break;
      }
    }
  }

  bool Found() const { return mTop >= 0 && mRight > mLeft && mBottom > mTop; }
  int Top() const { return mTop; }
  int Bottom() const { return mBottom; }
  int Left() const { return mLeft; }
  int Right() const { return mRight; }
  const std::string& Text() const { return mText; }

  std::string Glyph(int row, int col) const {
    if (row < 0 || row >= static_cast<int>(mCells.size())) return "";
    if (col < 0 || col >= static_cast<int>(mCells[row].size())) return " ";
    return mCells[row][col].glyph;
  }
  const StyledRun* Run(int row, int col) const {
    if (row < 0 || row >= static_cast<int>(mCells.size())) return nullptr;
    if (col < 0 || col >= static_cast<int>(mCells[row].size())) return nullptr;
    return mCells[row][col].run;
  }
  // The cells of a row from `from` to before `to`, as text.
  std::string Span(int row, int from, int to) const {
    std::string text;
    for (int col = from; col < to; ++col) text += Glyph(row, col);
    return text;
  }
  // The row inside the frame.
  std::string Inside(int row) const { return Span(row, mLeft + 1, mRight); }
  // The content scrolls: the frame's arrows say there is more.
  bool Scrolls() const {
    for (int row = mTop + 1; row < mBottom; ++row)
      if (Glyph(row, mRight) == "\u2191" || Glyph(row, mRight) == "\u2193") return true;
    return false;
  }

 private:
  std::string mText;
  std::vector<std::vector<StyledRun>> mRuns;
  std::vector<std::vector<ScreenCell>> mCells;
  int mTop = -1, mLeft = -1, mRight = -1, mBottom = -1;
};

// A step's row: its name at the step list's place, marked or not, and a blank
// (or the end of the row) after it, never another text run into it.
struct StepRow {
  int row;
  std::string name;
  bool marked;
  bool bold;
};

// A step's name cut short ("Introductio") anywhere in the window: a word
// that is the start of a name, five letters or more, but not the name.
std::string BrokenStepName(const Screen& screen) {
  for (int row = screen.Top() + 1; row < screen.Bottom(); ++row) {
    std::istringstream words(screen.Inside(row));
    for (std::string word; words >> word;) {
      for (const std::string& name : kSteps) {
        if (word.size() >= 5 && word.size() < name.size() && name.rfind(word, 0) == 0 &&
            word != "Install")
          return word;
      }
    }
  }
  return "";
}

std::vector<StepRow> StepRows(const Screen& screen) {
  std::vector<StepRow> rows;
  for (int row = screen.Top() + 1; row < screen.Bottom(); ++row) {
    std::string inside = screen.Inside(row);
    for (const std::string& name : kSteps) {
      for (std::string mark : {"\u25b8 ", "  "}) {
        std::string start = mark + name;
        if (inside.rfind(start, 0) != 0) continue;
        if (inside.size() > start.size() && inside[start.size()] != ' ') continue;
        const StyledRun* run = screen.Run(row, screen.Left() + 3);
        rows.push_back({row, name, mark != "  ", run != nullptr && run->bold});
      }
    }
  }
  return rows;
}

// What every pane must look like at any size: the title bar and the frame
// free of the pane's text; the steps all whole on consecutive rows, the
// current one alone marked and bold, where they are shown, and no step's
// name cut short anywhere; the pane's heading whole where nothing scrolls; a
// button with the focus; no button touching the frame. A package without a
// licence has no licence step.
void ExpectPaneWhole(const Screen& screen, bool stepsShown, const std::string& current,
                     const std::string& heading, const std::string& windowTitle = kTitle,
                     const std::vector<std::string>& names = kSteps) {
  ASSERT_TRUE(screen.Found()) << screen.Text();
  std::string top = screen.Inside(screen.Top());
  ASSERT_EQ(top.rfind("[x]", 0), 0u) << top;
  std::string title = top.substr(3);
  while (title.rfind("\u2500", 0) == 0) title.erase(0, 3);
  while (title.size() >= 3 && title.compare(title.size() - 3, 3, "\u2500") == 0)
    title.erase(title.size() - 3);
  bool cut = title.size() > 4 && title.compare(title.size() - 4, 4, "\u2026 ") == 0 &&
             windowTitle.rfind(title.substr(0, title.size() - 4), 0) == 0;
  EXPECT_TRUE(title == windowTitle || cut) << "the title bar: \"" << top << "\"\n" << screen.Text();
  for (int row = screen.Top() + 1; row < screen.Bottom(); ++row) {
    EXPECT_EQ(screen.Glyph(row, screen.Left()), "\u2502") << row << "\n" << screen.Text();
    std::string right = screen.Glyph(row, screen.Right());
    EXPECT_TRUE(right == "\u2502" || right == "\u2191" || right == "\u2193") << row << "\n"
                                                                             << screen.Text();
    // A button's bracket never touches the frame.
    EXPECT_NE(screen.Glyph(row, screen.Right() - 1), "]") << row << "\n" << screen.Text();
  }
  EXPECT_EQ(screen.Glyph(screen.Bottom(), screen.Right()), "\u2518") << screen.Text();

  EXPECT_EQ(BrokenStepName(screen), "") << screen.Text();
  std::vector<StepRow> steps = StepRows(screen);
  EXPECT_EQ(steps.empty(), !stepsShown) << screen.Text();
  if (stepsShown) {
    ASSERT_EQ(steps.size(), names.size()) << screen.Text();
    for (size_t i = 0; i < steps.size(); ++i) {
      EXPECT_EQ(steps[i].name, names[i]) << screen.Text();
      EXPECT_EQ(steps[i].row, steps[0].row + static_cast<int>(i)) << screen.Text();
      EXPECT_EQ(steps[i].marked, steps[i].name == current) << steps[i].name << "\n"
                                                           << screen.Text();
      EXPECT_EQ(steps[i].bold, steps[i].name == current) << steps[i].name;
    }
  }
  if (!screen.Scrolls()) {
    EXPECT_NE(screen.Text().find(heading), std::string::npos) << heading << "\n" << screen.Text();
  }
  bool focus = false;
  for (int row = screen.Top() + 1; row < screen.Bottom(); ++row) {
    for (int col = screen.Left() + 1; col < screen.Right(); ++col) {
      const StyledRun* run = screen.Run(row, col);
      focus = focus || (run != nullptr && run->reverse && screen.Glyph(row, col) == "[");
    }
  }
  EXPECT_TRUE(focus) << "no button shows the focus\n" << screen.Text();
}

class InstallerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  }

  // The demo game at 1.0.5 and the updater's hand-off naming it.
  void StartAt(int width, int height) {
    ASSERT_TRUE(mSession.Start(width, height));
    fs::path game = Scratch() / "Applications/Velmara/Velmara.app";
    fs::create_directories(game.parent_path());
    fs::copy(kDemo / "Velmara-1.0.5/Velmara.app", game, fs::copy_options::recursive);
    fs::path handOff = "/tmp/KestrelInstaller";
    fs::create_directories(handOff);
    WriteFile(handOff / "_AppName.txt", "Velmara.app\n");
    WriteFile(handOff / "_AppPath.txt", game.parent_path().string() + "/\n");
    WriteFile(handOff / "_AppParent.txt", game.parent_path().parent_path().string() + "/\n");
    WriteFile(handOff / "_AppInPackage.txt", "Velmara.app\n");
    WriteFile(handOff / "_GameDataName.txt", "GameData\n");
  }

  fs::path Scratch() const { return mSession.Scratch(); }
  fs::path Game() const { return Scratch() / "Applications/Velmara/Velmara.app"; }

  // The installer in the pane's shell, as a terminal front end starts it.
  void Launch(const std::string& package, const std::string& environment = "") {
    std::string command =
        "(env -u DISPLAY -u WAYLAND_DISPLAY TOOLBOX_BACKEND=terminal LANG=C.UTF-8 XDG_DATA_HOME=" +
        Quote((Scratch() / "data").string()) + " " + kReadySetting + " " + environment +
        " sh -c 'echo $$ > pid; exec \"$0\" \"$1\"' " + Quote(kInstaller) + " " + Quote(package) +
        ReadyRedirect(Scratch() / "ready") + "; echo $? > status; echo > finished)";
    mSession.SendText(command);
    mSession.SendKeys("Enter");
    ASSERT_TRUE(mSession.WaitForFile(Scratch() / "pid"));
    mPid = static_cast<pid_t>(std::stol(ReadFile(Scratch() / "pid")));
  }

  // Once the installer waits for a key with `text` on the screen (or, when
  // it is stopped at a pause point of its install, once it is stopped).
  Screen WaitForPane(const std::string& text) {
    EXPECT_TRUE(mSession.WaitForText(text)) << text << "\n" << mSession.Screen();
    size_t count = 0;
    EXPECT_TRUE(WaitUntil([&] { return (count = ReadyCount(Scratch() / "ready")) > mReadySeen; }))
        << "the installer never waited for a key\n"
        << mSession.Screen();
    mReadySeen = count;
    return Capture();
  }
  Screen WaitUntilPaused(const std::string& text) {
    EXPECT_TRUE(WaitUntil([&] {
      std::string stat = ReadFile("/proc/" + std::to_string(mPid) + "/stat");
      size_t close = stat.rfind(')');
      return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
    })) << "the install never paused\n"
        << mSession.Screen();
    EXPECT_TRUE(mSession.WaitForText(text)) << text << "\n" << mSession.Screen();
    return Capture();
  }
  Screen Capture() { return Screen(mSession.Tmux("capture-pane -p -e -t main")); }

  bool WaitForEnd() { return mSession.WaitForFile(Scratch() / "finished"); }
  int ExitStatus() { return std::stoi(ReadFile(Scratch() / "status")); }

  TmuxSession mSession;
  size_t mReadySeen = 0;
  pid_t mPid = 0;
};

struct SizeCase {
  const char* name;
  int width, height;
  bool steps;                             // there is room for the steps beside the panes
  int resizeWidth = 0, resizeHeight = 0;  // during the install, when not 0
};

void PrintTo(const SizeCase& value, std::ostream* out) {
  *out << value.name;
}

class InstallerSizes : public InstallerWindowTest,
                       public ::testing::WithParamInterface<SizeCase> {};

TEST_P(InstallerSizes, EveryPaneIsWholeAndTheUpdateInstalls) {
  const SizeCase& test = GetParam();
  StartAt(test.width, test.height);
  Launch(kPackage, "INSTALLER_TEST_FREEZE_AT=written,exchanged");
  ExpectPaneWhole(WaitForPane("Continue ]]"), test.steps, "Introduction", "Welcome");
  mSession.SendKeys("Enter");
  ExpectPaneWhole(WaitForPane("Agree ]]"), test.steps, "Licence", "Licence");
  mSession.SendKeys("Enter");
  ExpectPaneWhole(WaitForPane("Install ]]"), test.steps, "Destination", "Destination");
  mSession.SendKeys("Enter");

  // Written, and stopped there; the window is made smaller, and the next
  // time the install lets the user act it is drawn again in the new size.
  ExpectPaneWhole(WaitUntilPaused("Cancel ]"), test.steps, "Installation", "Installing the update");
  if (test.resizeWidth > 0)
    mSession.Tmux("resize-window -t main -x " + std::to_string(test.resizeWidth) + " -y " +
                  std::to_string(test.resizeHeight));
  kill(mPid, SIGCONT);
  // The game is being replaced: Cancel is disabled, drawn without its
  // brackets.
  Screen replacing = WaitUntilPaused("Cancel");
  EXPECT_EQ(replacing.Text().find("[ Cancel ]"), std::string::npos) << replacing.Text();
  bool stepsNow = test.resizeWidth > 0 || test.steps;
  if (test.resizeWidth > 0) {
    EXPECT_EQ(replacing.Right() - replacing.Left() + 1, test.resizeWidth) << replacing.Text();
  }
  EXPECT_EQ(BrokenStepName(replacing), "") << replacing.Text();
  std::vector<StepRow> steps = StepRows(replacing);
  EXPECT_EQ(steps.size(), stepsNow ? kSteps.size() : 0u) << replacing.Text();
  for (const StepRow& step : steps) EXPECT_EQ(step.marked, step.name == "Installation");
  kill(mPid, SIGCONT);

  ExpectPaneWhole(WaitForPane("Close ]]"), stepsNow, "Summary", "The update was installed.");
  mSession.SendKeys("Enter");
  ASSERT_TRUE(WaitForEnd()) << mSession.Screen();
  EXPECT_EQ(ExitStatus(), 0);
  EXPECT_EQ(ReadFile(Game() / "Contents/Info.plist"),
            ReadFile(kDemo / "Update-1.0.6/Contents/Info.plist"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, InstallerSizes,
                         ::testing::Values(SizeCase{"Large100x30", 100, 30, true},
                                           SizeCase{"Standard80x24", 80, 24, true},
                                           SizeCase{"Small60x20", 60, 20, true},
                                           SizeCase{"Compact50x16", 50, 16, true},
                                           SizeCase{"Tiny40x12", 40, 12, false},
                                           SizeCase{"Tiniest26x8", 26, 8, false},
                                           SizeCase{"ResizedTo50x16", 100, 30, true, 50, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

// A payload name in any language is installed by the terminal's window too.
TEST_F(InstallerWindowTest, ANameInAnyLanguageIsInstalled) {
  StartAt(80, 24);
  fs::path package = Scratch() / "Update.pkg";
  std::string why;
  ASSERT_TRUE(support::MakeNonAsciiPackage(Scratch(), package, &why)) << why;
  Launch(package.string());
  WaitForPane("Continue ]]");
  mSession.SendKeys("Enter");
  WaitForPane("Agree ]]");
  mSession.SendKeys("Enter");
  WaitForPane("Install ]]");
  mSession.SendKeys("Enter");
  Screen summary = WaitForPane("Close ]]");
  EXPECT_NE(summary.Text().find("The update was installed."), std::string::npos) << summary.Text();
  mSession.SendKeys("Enter");
  ASSERT_TRUE(WaitForEnd()) << mSession.Screen();
  EXPECT_EQ(ExitStatus(), 0);
  EXPECT_EQ(ReadFile(Game() / support::kNonAsciiName), support::kNonAsciiText);
}

// What the panes show by a character and a weight, not by dim or colour
// alone: the current step, the focus on a scrolling text, a disabled
// button, a failed summary (in red too, where there are colours).
class InstallerOnTerminals : public InstallerWindowTest,
                             public ::testing::WithParamInterface<const char*> {};

TEST_P(InstallerOnTerminals, MarksShowWithoutDimOrColour) {
  std::string term = GetParam();
  StartAt(80, 24);
  Launch(kPackage, "TERM=" + term);
  Screen introduction = WaitForPane("Continue ]]");
  ExpectPaneWhole(introduction, true, "Introduction", "Welcome");
  // Go Back, disabled, has no brackets.
  EXPECT_EQ(introduction.Text().find("[ Go Back ]"), std::string::npos) << introduction.Text();
  EXPECT_NE(introduction.Text().find("  Go Back  "), std::string::npos) << introduction.Text();
  // Tab gives the welcome text the focus: its scroll bar, the column at the
  // right of its text, is reversed from top to bottom; no button is.
  mSession.SendKeys("Tab");
  Screen focused = WaitForPane("Continue ]]");
  int welcome = -1;
  for (int row = focused.Top() + 1; row < focused.Bottom() && welcome < 0; ++row)
    if (focused.Inside(row).find("Welcome to the Velmara") != std::string::npos) welcome = row;
  ASSERT_GT(welcome, 0) << focused.Text();
  int reversed = 0, buttons = 0;
  for (int row = focused.Top() + 1; row < focused.Bottom(); ++row) {
    for (int col = focused.Left() + 1; col < focused.Right(); ++col) {
      const StyledRun* run = focused.Run(row, col);
      if (run == nullptr || !run->reverse) continue;
      if (focused.Glyph(row, col) == "[") ++buttons;
      if (row == welcome) ++reversed;
    }
  }
  EXPECT_EQ(reversed, 1) << focused.Text();
  EXPECT_EQ(buttons, 0) << focused.Text();
  mSession.SendKeys("Escape");  // Quit, the cancel button
  ASSERT_TRUE(WaitForEnd()) << mSession.Screen();

  // A package that cannot be read: the summary is headed by the stop mark,
  // bold, red where the terminal has colours.
  for (const char* file : {"finished", "pid", "ready"}) fs::remove(Scratch() / file);
  mReadySeen = 0;
  Launch((Scratch() / "Missing.pkg").string(), "TERM=" + term);
  Screen summary = WaitForPane("Close ]]");
  ExpectPaneWhole(summary, true, "Summary", "[X] The update was not installed.",
                  " Install Missing ", {"Introduction", "Destination", "Installation", "Summary"});
  for (int row = summary.Top() + 1; row < summary.Bottom(); ++row) {
    size_t at = summary.Inside(row).find("[X] The update");
    if (at == std::string::npos) continue;
    const StyledRun* run = summary.Run(row, summary.Left() + 1 + static_cast<int>(at));
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->bold);
    EXPECT_EQ(run->foreground.kind == Colour::kBasic && run->foreground.value == 1, term != "vt100")
        << summary.Text();
  }
  mSession.SendKeys("Enter");
  ASSERT_TRUE(WaitForEnd()) << mSession.Screen();
  EXPECT_EQ(ExitStatus(), 1);
}

INSTANTIATE_TEST_SUITE_P(Terminals, InstallerOnTerminals,
                         ::testing::Values("vt100", "xterm-256color"), [](const auto& info) {
                           std::string name = info.param;
                           return name == "vt100" ? std::string("Vt100") : std::string("Xterm256");
                         });

}  // namespace
}  // namespace terminal_test
