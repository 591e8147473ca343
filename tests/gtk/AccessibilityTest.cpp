// The desktop front end as a screen reader finds it: on an Xvfb with a
// window manager, a session bus of the test's own that starts the
// accessibility bus and its registry, the updater's window, its alerts, the
// choose dialog and each of the installer's panes walked through AT-SPI
// (AccessibleTree.py). Every control is named, has its role, and the focus
// reaches it by Tab.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <thread>

#include "backends/headless/Script.h"
#include "gtk/DesktopRun.h"
#include "support/GameBundle.h"
#include "support/Launcher.h"
#include "support/Waiting.h"

namespace gtk_test {
namespace {

const std::string kWalker = UPDATE_SOURCE_DIR "/tests/gtk/AccessibleTree.py";
const std::string kPython = "/usr/bin/python3";
const fs::path kHandOff = "/tmp/KestrelInstaller";

// What a screen reader calls a control; the other roles only hold them.
const std::set<std::string> kControls = {"push button", "toggle button", "label", "image",
                                         "icon",        "progress bar",  "text",  "table",
                                         "menu",        "menu item"};

struct Found {
  std::string kind, role, name;
  bool shown = false, focusable = false, enabled = false, current = false;
  std::string group;  // the group Tab reaches as one (the places, the path bar)
};

// The quoted text that starts at `quote`; `end` is left on its closing quote.
std::string QuotedAt(const std::string& line, size_t quote, size_t* end) {
  size_t at = quote + 1;
  while (at < line.size() && line[at] != '"') at += line[at] == '\\' ? 2 : 1;
  std::string text;
  Unquoted(line.substr(quote, at + 1 - quote), &text);
  *end = at;
  return text;
}

// A line of the walker: KIND ROLE "NAME" [shown] [focusable] [enabled]
// [current] [in "GROUP"]. Roles may hold blanks ("push button"): the name's
// quote ends them.
Found Read(const std::string& line) {
  Found found;
  size_t space = line.find(' '), quote = line.find(" \"");
  if (space == std::string::npos || quote == std::string::npos) return found;
  found.kind = line.substr(0, space);
  found.role = line.substr(space + 1, quote - space - 1);
  size_t end = 0;
  found.name = QuotedAt(line, quote + 1, &end);
  std::string flags = line.substr(std::min(end + 1, line.size()));
  size_t group = flags.find(" in \"");
  if (group != std::string::npos) {
    found.group = QuotedAt(flags, group + 4, &end);
    flags.erase(group);
  }
  found.shown = flags.find(" shown") != std::string::npos;
  found.focusable = flags.find(" focusable") != std::string::npos;
  found.enabled = flags.find(" enabled") != std::string::npos;
  found.current = flags.find(" current") != std::string::npos;
  return found;
}

std::string Describe(const Found& found) {
  return found.role + " \"" + found.name + "\"";
}

enum class Program { kUpdater, kInstaller };

struct Case {
  const char* name;
  Program program;
  const char* steps;               // the test hooks' steps up to the window walked
  const char* role;                // the front window's
  const char* title;               // a part of its name
  std::vector<const char*> named;  // controls that must be there, "ROLE NAME"
  const char* current = "";        // the one control that is current, "ROLE NAME"
  bool french = false;
  bool gameRunning = false;
};

void PrintTo(const Case& test, std::ostream* out) {
  *out << test.name;
}

class Accessibility : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    support::RequirePrivateWorld();  // the hand-off directory is the test's own there
    if (!fs::exists(std::string(UPDATE_TEST_BUNDLE) + "/Contents/PlugIns/libgtkbackend.so"))
      GTEST_SKIP() << "the desktop front end was not built (no GTK 3)";
    for (const char* program : {"openbox", "dbus-daemon"}) {
      if (FindProgram(program).empty()) GTEST_SKIP() << program << " is not installed";
    }
    if (RunToEnd({kPython,
                  {"-c", "import pyatspi"},
                  BaseEnvironment(),
                  "/dev/null",
                  "/dev/null",
                  "/dev/null"}) != 0)
      GTEST_SKIP() << "python3-pyatspi is not installed";
    std::string why;
    if (!mDisplay.Start(&why)) GTEST_SKIP() << why;
    fs::create_directories(mScratch / "run");
    fs::permissions(mScratch / "run", fs::perms::owner_all);
    // The session bus starts the accessibility bus when it is first asked.
    mBus = "unix:path=" + (mScratch / "run/bus").string();
    Command bus{"dbus-daemon", {"--session", "--nofork", "--address=" + mBus},
                Environment(), "/dev/null",
                "/dev/null",   "/dev/null"};
    ASSERT_TRUE(mBusDaemon.Start(bus, &why)) << why;
    Command manager{"openbox", {}, Environment(), "/dev/null", "/dev/null", "/dev/null"};
    ASSERT_TRUE(mWindowManager.Start(manager, &why)) << why;
    // Each comes once it answers: the bus's socket, the manager's check window.
    ASSERT_TRUE(support::WaitUntil([&] { return fs::exists(mScratch / "run/bus"); },
                                   std::chrono::seconds(10), std::chrono::milliseconds(5)));
  }

  std::map<std::string, std::string> Environment() const {
    std::map<std::string, std::string> environment = DesktopEnvironment(mDisplay.Name(), mScratch);
    environment.erase("NO_AT_BRIDGE");
    environment["DBUS_SESSION_BUS_ADDRESS"] = mBus;
    environment["XDG_RUNTIME_DIR"] = (mScratch / "run").string();
    environment["TOOLBOX_APPLICATIONS"] = (mScratch / "Applications").string();
    environment["TOOLBOX_OPEN"] = "/bin/true";
    return environment;
  }

  // Runs the program up to the steps' window, then the walker over it.
  std::vector<Found> Walk(const Case& test, std::string* trace) {
    WriteFile(mScratch / "steps", std::string(test.steps) + "hold\n");
    std::map<std::string, std::string> environment = Environment();
    if (test.french) environment["LANG"] = "fr_FR.UTF-8";
    if (std::string(test.name).find("Warning") != std::string::npos)
      environment["TOOLBOX_SYSTEM_VERSION"] = "0x1055";
    Command command{
        Executable(UPDATE_TEST_BUNDLE), {}, environment, "/dev/null", "", mScratch / "stderr"};
    if (test.program == Program::kInstaller) {
      fs::path game = mScratch / "Applications/Velmara/Velmara.app";
      HandOffDemoGame(game);
      if (test.gameRunning) mGame = RunTheGame(game);
      command.program = INSTALLER_TEST_BUNDLE "/Contents/MacOS/Installer";
      command.arguments = {std::string(UPDATE_BUNDLE) + "/Contents/Resources/Update (US).pkg"};
    }
    Process program;
    std::string why;
    if (!program.Start(command, &why)) {
      *trace = why;
      return {};
    }
    // The hooks write "hold" once the window is painted and let go of it.
    WaitForHooks(mScratch / "shown", "hold");
    Command walker{kPython,
                   {kWalker, std::to_string(program.Pid())},
                   Environment(),
                   "/dev/null",
                   mScratch / "walked",
                   mScratch / "walker-errors"};
    int status = RunToEnd(walker);
    *trace = ReadFile(mScratch / "shown") + ReadFile(mScratch / "walked") +
             ReadFile(mScratch / "walker-errors") + ReadFile(mScratch / "stderr");
    if (status != 0) return {};
    std::vector<Found> found;
    for (const std::string& line : Lines(ReadFile(mScratch / "walked")))
      found.push_back(Read(line));
    return found;
  }

  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(kHandOff, ignored);
  }

  VirtualDisplay mDisplay;
  ScratchDir mScratch;
  std::string mBus;
  Process mBusDaemon, mWindowManager;
  std::unique_ptr<support::RunningGame> mGame;
};

TEST_P(Accessibility, EveryControlIsNamedWithItsRoleAndReachedByTab) {
  const Case& test = GetParam();
  if (test.program == Program::kUpdater &&
      std::string(test.steps).find("'ok  '") != std::string::npos)
    support::MakeGame(mScratch / "Applications");
  std::string trace;
  std::vector<Found> found = Walk(test, &trace);
  ASSERT_FALSE(found.empty()) << trace;
  ASSERT_EQ(found[0].kind, "window") << trace;
  EXPECT_EQ(found[0].role, test.role) << trace;
  EXPECT_NE(found[0].name.find(test.title), std::string::npos) << trace;

  std::set<std::string> reached;
  for (const Found& each : found) {
    if (each.kind == "tab") reached.insert(Describe(each));
  }
  // A group is reached where one of its controls is.
  for (const Found& each : found) {
    if (!each.group.empty() && reached.count(Describe(each)) > 0) reached.insert(each.group);
  }
  std::set<std::string> named;
  std::vector<const Found*> controls;
  for (const Found& each : found) {
    // An empty static text shows nothing to name.
    bool empty = each.role == "label" && each.name.empty();
    if (each.kind == "object" && each.shown && kControls.count(each.role) > 0 && !empty)
      controls.push_back(&each);
  }
  auto reachable = [](const Found* each) { return each->focusable && each->enabled; };
  long focusable = std::count_if(controls.begin(), controls.end(), reachable);
  for (const Found* each : controls) {
    named.insert(each->role + " " + each->name);
    EXPECT_FALSE(each->name.empty()) << "a " << each->role << " has no name\n" << trace;
    // A control alone has the focus already; of several, Tab reaches each
    // (or its group) that is enabled.
    std::string stop = each->group.empty() ? Describe(*each) : each->group;
    if (reachable(each) && focusable > 1) {
      EXPECT_EQ(reached.count(stop), 1u) << stop << " is not reached by Tab\n" << trace;
    }
  }
  for (const char* control : test.named)
    EXPECT_EQ(named.count(control), 1u) << control << "\n" << trace;
  // Where the user is (the installer's step) is told, and only there.
  std::set<std::string> current;
  for (const Found* each : controls) {
    if (each->current) current.insert(each->role + " " + each->name);
  }
  std::set<std::string> expected;
  if (*test.current != '\0') expected.insert(test.current);
  EXPECT_EQ(current, expected) << trace;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, Accessibility,
    ::testing::Values(Case{"MainWindow",
                           Program::kUpdater,
                           "",
                           "frame",
                           "Velmara Update",
                           {"image Velmara Update", "push button Locate Velmara",
                            "push button Quit", "label Welcome to the Velmara Update 1.0.6."}},
                      Case{"AboutBox",
                           Program::kUpdater,
                           "command 'abou'\n",
                           "alert",
                           "Velmara Update",
                           {"push button OK", "icon Note"}},
                      Case{"OldSystemWarning",
                           Program::kUpdater,
                           "",
                           "alert",
                           "Velmara Update",
                           {"push button OK", "push button Cancel", "icon Note"}},
                      Case{"ChooseDialog",
                           Program::kUpdater,
                           "press 'ok  '\n",
                           "dialog",
                           "Choose your copy of Velmara",
                           {"table Folder contents", "push button Enclosing Folder",
                            "push button Home", "push button Computer", "toggle button /",
                            "push button Cancel", "push button Choose"}},
                      Case{"ChooseDialogInFrench",
                           Program::kUpdater,
                           "press 'ok  '\n",
                           "dialog",
                           "Choisissez votre exemplaire de Velmara",
                           {"table Contenu du dossier", "push button Dossier parent",
                            "push button Dossier personnel"},
                           "",
                           true},
                      Case{"InstallerIntroduction",
                           Program::kInstaller,
                           "",
                           "frame",
                           "Install Update (US)",
                           {"text Welcome", "push button Continue", "label Introduction"},
                           "label Introduction"},
                      Case{"InstallerLicence",
                           Program::kInstaller,
                           "press 'cont'\n",
                           "frame",
                           "Install Update (US)",
                           {"text Licence", "push button Agree", "push button Disagree"},
                           "label Licence"},
                      Case{"InstallerDestination",
                           Program::kInstaller,
                           "press 'cont'\npress 'agre'\n",
                           "frame",
                           "Install Update (US)",
                           {"push button Install"},
                           "label Destination"},
                      // What is wrong marked, and Check Again reached.
                      Case{"InstallerDestinationRefused",
                           Program::kInstaller,
                           "press 'cont'\npress 'agre'\n",
                           "frame",
                           "Install Update (US)",
                           {"push button Check Again", "push button Go Back", "icon Stop"},
                           "label Destination",
                           false,
                           true},
                      Case{"InstallerSummary",
                           Program::kInstaller,
                           "press 'cont'\npress 'agre'\npress 'inst'\n",
                           "frame",
                           "Install Update (US)",
                           {"push button Close", "label The update was installed."},
                           "label Summary"},
                      Case{"InstallerSummaryOfARefusedLicence",
                           Program::kInstaller,
                           "press 'cont'\npress 'disa'\n",
                           "frame",
                           "Install Update (US)",
                           {"push button Go Back", "push button Close", "icon Caution",
                            "label The update was not installed."},
                           "label Summary"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gtk_test
