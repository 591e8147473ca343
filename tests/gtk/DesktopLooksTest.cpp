// How the desktop front end looks to someone who knows GTK programs: alerts
// as message dialogs, the choose dialog beside GTK's file chooser, the
// windows' class and icon. Read from the widgets as the test hooks dump them.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "gtk/DesktopRun.h"
#include "support/GameBundle.h"
#include "support/KeyTable.h"

namespace gtk_test {

bool SetRootIconSizes(const std::string& display, int smallest, int largest, int step);

namespace {

const std::string kAlert = "window \"Velmara Update\" modal alert";
const std::string kChoose =
    "window \"Choose your copy of Velmara \u2014 Velmara Update\" modal choose";

// A button or label of a "geometry" step: where it lies in its window. Its
// text is as the step quotes it (a line break as \n).
struct Placed {
  std::string kind;
  std::string text;
  int x = 0, y = 0, width = 0, height = 0;
};

struct Geometry {
  int width = 0, height = 0;
  std::vector<Placed> items;

  const Placed* Find(const std::string& kind, const std::string& text) const {
    for (const Placed& each : items) {
      if (each.kind == kind && each.text == text) return &each;
    }
    return nullptr;
  }
};

// The n-th geometry step's lines (first is 0).
Geometry ReadGeometry(const DesktopResult& run, int nth = 0) {
  static const std::regex kWindow(R"(geometry (\d+)x(\d+))");
  static const std::regex kItem(
      R"re(  (button|label) "((?:[^"\\]|\\.)*)" at (-?\d+),(-?\d+) size (\d+)x(\d+))re");
  Geometry geometry;
  for (size_t i = 0; i < run.lines.size(); ++i) {
    std::smatch match;
    if (!std::regex_match(run.lines[i], match, kWindow) || nth-- != 0) continue;
    geometry.width = std::stoi(match[1]);
    geometry.height = std::stoi(match[2]);
    for (size_t j = i + 1; j < run.lines.size(); ++j) {
      if (!std::regex_match(run.lines[j], match, kItem)) break;
      geometry.items.push_back({match[1], match[2], std::stoi(match[3]), std::stoi(match[4]),
                                std::stoi(match[5]), std::stoi(match[6])});
    }
    break;
  }
  return geometry;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class DesktopLooks : public DesktopTest {};

TEST_F(DesktopLooks, AlertsAreMessageDialogsTitledWithTheApplicationsName) {
  // The old-system warning is a note with two buttons; the About box a note
  // with one. Both carry the application's icon and name.
  DesktopResult run =
      Run("dump\ngeometry\nkey Return\ncommand 'abou'\ndump\ngeometry\nkey Return\n"
          "press 'quit'\n",
          {{"TOOLBOX_SYSTEM_VERSION", "0x1055"}});
  ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  std::vector<std::string> warning = run.Window(kAlert, 0);
  ASSERT_FALSE(warning.empty()) << run.Text();
  EXPECT_EQ(warning[0], "  icon application-icon 48x48");
  std::vector<std::string> about = run.Window(kAlert, 1);
  EXPECT_EQ(about, (std::vector<std::string>{
                       "  icon application-icon 48x48",
                       "  label \"Velmara Update\"",
                       "  label \"Version 1.0.6\\nCopyright \u00a9 2026 the Velmara team\"",
                       "  button \"OK\" default focus",
                   }))
      << run.Text();

  // Buttons at their titles' widths, side by side at the right, OK last.
  Geometry two = ReadGeometry(run, 0);
  const Placed* cancel = two.Find("button", "Cancel");
  const Placed* ok = two.Find("button", "OK");
  ASSERT_TRUE(cancel != nullptr && ok != nullptr) << run.Text();
  EXPECT_LT(cancel->x + cancel->width, ok->x);
  EXPECT_LT(ok->x - (cancel->x + cancel->width), 16);
  EXPECT_EQ(ok->y, cancel->y);
  int margin = two.width - (ok->x + ok->width);
  EXPECT_GE(margin, 6);
  EXPECT_LE(margin, 24);
  EXPECT_LT(ok->width, two.width / 4);
  EXPECT_GT(cancel->x, two.width / 3);
  // The message wrapped to a readable width: the alert stays narrower than
  // the 90 characters it holds would need on one line, and the text takes
  // several lines.
  const Placed* message = nullptr;
  for (const Placed& each : two.items) {
    if (each.kind == "label") message = &each;
  }
  ASSERT_NE(message, nullptr);
  EXPECT_LT(two.width, 600);
  EXPECT_GT(message->height, 2 * 16);

  // The About box is no wider than its texts need.
  Geometry one = ReadGeometry(run, 1);
  const Placed* copyright =
      one.Find("label", "Version 1.0.6\\nCopyright \u00a9 2026 the Velmara team");
  const Placed* only = one.Find("button", "OK");
  ASSERT_TRUE(copyright != nullptr && only != nullptr) << run.Text();
  EXPECT_LT(one.width - (copyright->x + copyright->width), 40);
  EXPECT_LT(one.width, two.width);
  EXPECT_EQ(one.width - (only->x + only->width), margin);
}

TEST_F(DesktopLooks, StopAlertShowsTheStopSign) {
  // A copy without its game data ends in the "Problem" stop alert.
  support::GameSpec broken;
  broken.gameData = support::GameData::kNone;
  support::MakeGame(mScratch / "Applications", "Velmara.app", broken);
  DesktopResult run = Run("press 'ok  '\nclick Choose\ndump\nkey Return\n");
  ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  std::vector<std::string> alert = run.Window(kAlert);
  ASSERT_GE(alert.size(), 3u) << run.Text();
  EXPECT_EQ(alert[0], "  icon dialog-error");
  EXPECT_EQ(alert[2], "  label \"Error = 5\"");
}

TEST_F(DesktopLooks, ChooseDialogOffersPlacesAndGoesThere) {
  fs::path apps = mScratch / "Applications";
  support::MakeGame(apps);
  fs::path home = mScratch / "home";
  fs::create_directories(home / "Games");
  DesktopResult run =
      Run("press 'ok  '\ndump\nplace Home\ndump\nplace Computer\ndump\n"
          "place Applications\nactivate-row Velmara.app\n");
  ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  std::vector<std::string> first = run.Window(kChoose, 0);
  for (const std::string& place : {"  place \"Home\" \"" + home.string() + "\"",
                                   "  place \"Applications\" \"" + apps.string() + "\"",
                                   std::string("  place \"Computer\" \"/\"")})
    EXPECT_TRUE(Contains(first, place)) << place << "\n" << run.Text();
  EXPECT_TRUE(Contains(run.Window(kChoose, 1), "  button \"home\" active")) << run.Text();
  EXPECT_TRUE(Contains(run.Window(kChoose, 1), "  row \"Games\" folder selected")) << run.Text();
  EXPECT_TRUE(Contains(run.Window(kChoose, 2), "  button \"/\" active")) << run.Text();
  EXPECT_EQ(Opened(), std::string(UPDATE_TEST_BUNDLE) + "/Contents/Resources/Update (US).pkg");
}

TEST_F(DesktopLooks, TabReachesThePlacesTheUpButtonAndThePathBar) {
  // As in the desktop's file chooser: after the list and the buttons, the
  // places, the enclosing folder's button and the path bar; each goes where
  // it says with Return, the arrows moving along the places and the bar.
  support::MakeGame(mScratch / "Applications");
  fs::path home = mScratch / "home";
  DesktopResult run = Run(
      "press 'ok  '\nlook\nkey Tab\nkey Tab\nkey Tab\nlook\nkey Down\nkey Up\nkey Return\nlook\n"
      "key Tab\nkey Return\nlook\nkey Tab\nkey Left\nkey Return\nlook\nkey BackTab\nkey BackTab\n"
      "look\nkey Escape\npress 'quit'\n");
  ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  std::vector<std::pair<std::string, std::string>> looks;
  for (const std::string& line : run.lines) {
    if (line.rfind("look ", 0) == 0)
      looks.emplace_back(keytable::LookField(line, "folder"), keytable::LookField(line, "focus"));
  }
  std::vector<std::pair<std::string, std::string>> expected = {
      {(mScratch / "Applications").string(), "list"},
      {(mScratch / "Applications").string(), "places"},
      {home.string(), "places"},
      {mScratch.Path().string(), "up"},
      {mScratch.Path().parent_path().string(), "bar"},
      {mScratch.Path().parent_path().string(), "places"},
  };
  EXPECT_EQ(looks, expected) << run.Text();
}

TEST_F(DesktopLooks, PathBarKeepsTheCurrentFolderInView) {
  // Folders with long names, deep down: the bar cannot show the whole way,
  // and shows its end.
  fs::path deep = mScratch / "Applications";
  std::string steps = "press 'ok  '\n";
  for (const char* name :
       {"A folder with a rather long name", "Another folder, longer still than that",
        "Games of strategy and of patience", "Velmara, the complete edition"}) {
    deep /= name;
    steps += std::string("activate-row ") + name + "\n";
  }
  support::MakeGame(deep);
  DesktopResult run = Run(steps + "dump\ncancel\npress 'quit'\n");
  ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  std::vector<std::string> dialog = run.Window(kChoose);
  EXPECT_TRUE(Contains(dialog, "  button \"Velmara, the complete edition\" active")) << run.Text();
  EXPECT_TRUE(Contains(dialog, "  button \"/\" clipped")) << run.Text();
}

TEST_F(DesktopLooks, PastedPathGoesToTheTypedPath) {
  // Text pasted into the typed path's entry counts as typed.
  fs::path games = mScratch / "Applications/Games";
  support::MakeGame(games);
  DesktopResult run = Run("press 'ok  '\ntype /\npaste " + games.string().substr(1) +
                          "\ndump\nkey Return\ndump\nkey Return\n");
  ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  EXPECT_TRUE(Contains(run.Window(kChoose, 0), "  entry \"" + games.string() + "\" focus"))
      << run.Text();
  EXPECT_TRUE(Contains(run.Window(kChoose, 1), "  button \"Games\" active")) << run.Text();
  EXPECT_EQ(Opened(), std::string(UPDATE_TEST_BUNDLE) + "/Contents/Resources/Update (US).pkg");
}

TEST_F(DesktopLooks, WindowsCarryTheApplicationsClassAndIcon) {
  DesktopResult run = Run("class\nicons\npress 'ok  '\nclass\nicons\ncancel\npress 'quit'\n");
  ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  // The bundle's identifier, as the desktop entry's StartupWMClass names it.
  EXPECT_EQ(run.Count("class \"com.velmara.update\" \"com.velmara.update\""), 2) << run.Text();
  // Small icons for each window, and no large default one for every window.
  EXPECT_EQ(run.Count("icons 16x16 24x24 32x32 48x48 64x64"), 2) << run.Text();
}

TEST_F(DesktopLooks, IconSizesAreTheWindowManagersWhenItNamesThem) {
  // As a window manager does that names them: from 20x20 to 40x40.
  ASSERT_TRUE(SetRootIconSizes(mDisplay.Name(), 20, 40, 20));
  DesktopResult run = Run("icons\npress 'quit'\n");
  ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  EXPECT_EQ(run.Count("icons 20x20 40x40"), 1) << run.Text();
}

}  // namespace
}  // namespace gtk_test
