// The built Update.app with the terminal front end, run in a real terminal
// (tmux) and driven with the keyboard as a user would.
#include <gtest/gtest.h>
#include <wchar.h>

#include <clocale>
#include <cstring>
#include <set>
#include <sstream>

#include "terminal/TerminalFixture.h"

namespace terminal_test {
namespace {

// Launch only types the command, and WaitForMainWindow returns once the default button is drawn
// and the updater has begun waiting for a key. The screen is therefore read in a settled state,
// and the keys sent further down meet a terminal that is already set up.
TEST_F(TerminalFrontEnd, ShowsTheMainWindowAndQuitsFromItsButton) {
  Launch();
  WaitForMainWindow();
  std::string screen = mSession.Screen();
  for (const char* text :
       {" Velmara Update ", "Welcome to the Velmara Update 1.0.6.", "This updater applies the",
        "[ Quit ]", "[[ Locate Velmara ]]", " Update ", " File ", "\u2580"}) {
    EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
  }
  // The texts are wrapped inside the window's frame.
  std::vector<std::string> lines = mSession.ScreenLines();
  // Stays -1 until the first matching line sets the width; each later match must then end in the
  // same column.
  int frameRight = -1;
  for (const std::string& line : lines) {
    if (line.find("Press Locate") != std::string::npos ||
        line.find("This updater") != std::string::npos) {
      // Trailing blanks are cut so that the width ends at the frame's right edge. It is counted in
      // columns, not bytes, because the frame character takes three bytes but one column.
      int width = DisplayWidth(line.substr(0, line.find_last_not_of(' ') + 1));
      if (frameRight < 0) frameRight = width;
      EXPECT_EQ(width, frameRight) << line;
      // The right edge is U+2502, three bytes in UTF-8, and find_last_not_of gives the index of
      // its last byte. With that byte at index 81, the character is substr(79, 3).
      EXPECT_EQ(line.substr(line.find_last_not_of(' ') - 2, 3), "\u2502");
    }
  }
  // The focus starts on the default button; one step back is Quit.
  mSession.SendKeys("BTab");
  mSession.SendKeys("Enter");
  // The command writes "status" and "modes" before "finished", so both can be read only after this
  // wait has succeeded.
  ASSERT_TRUE(WaitForEnd()) << mSession.Screen();
  EXPECT_EQ(ExitStatus(), 0);
  ExpectTerminalGivenBack();
}

// Walks the menus with the keyboard, then checks that the shortcuts work with no menu open. The
// screen changes some time after a key is sent, so a menu's opening or closing is waited for
// rather than read at once.
TEST_F(TerminalFrontEnd, MenusOpenWithF10AndKeyEquivalentsWork) {
  Launch();
  WaitForMainWindow();
  mSession.SendKeys("F10");
  ASSERT_TRUE(mSession.WaitForText("About Velmara Update")) << mSession.Screen();
  EXPECT_TRUE(mSession.WaitForText("Quit")) << mSession.Screen();
  EXPECT_NE(mSession.Screen().find("^Q"), std::string::npos);
  // Right moves from the open menu to the next one, File, recognised by the ^N beside its New
  // item.
  mSession.SendKeys("Right");
  ASSERT_TRUE(mSession.WaitForText("^N")) << mSession.Screen();
  EXPECT_NE(mSession.Screen().find("Close"), std::string::npos);
  mSession.SendKeys("Escape");
  ASSERT_TRUE(mSession.WaitForScreen([](const std::string& screen) {
    return screen.find("^N") == std::string::npos;
  })) << mSession.Screen();

  // New opens a second window; Close twice takes both away; the program
  // stays with its menu bar until Quit.
  mSession.SendKeys("C-n");
  mSession.SendKeys("C-w");
  // The two shortcuts before this are sent without a wait. Keys are read in order, so once F10's
  // menu shows, both have been dealt with and the check below sees their result: one window
  // closed, the other still there.
  mSession.SendKeys("F10");
  ASSERT_TRUE(mSession.WaitForText("About Velmara Update")) << mSession.Screen();
  mSession.SendKeys("Escape");
  EXPECT_NE(mSession.Screen().find("Locate Velmara"), std::string::npos) << mSession.Screen();
  mSession.SendKeys("C-w");
  // With no window left the program must go on running, so the wait asks for the menu bar's hint
  // as well as for the missing button.
  ASSERT_TRUE(mSession.WaitForScreen([](const std::string& screen) {
    return screen.find("Locate Velmara") == std::string::npos &&
           screen.find("F10: menus") != std::string::npos;
  })) << mSession.Screen();
  mSession.SendKeys("C-q");
  ASSERT_TRUE(WaitForEnd()) << mSession.Screen();
  EXPECT_EQ(ExitStatus(), 0);
  ExpectTerminalGivenBack();
}

// One way to answer the alert: the keys are sent in order, and windowFollows tells whether the
// main window comes next (OK) or the program ends (Cancel).
struct AlertCase {
  const char* name;
  std::vector<std::string> keys;
  bool windowFollows;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the bytes of the struct.
void PrintTo(const AlertCase& value, std::ostream* out) {
  *out << value.name;
}

// TerminalFrontEnd already derives from testing::Test, so only the parameter interface is added;
// it supplies GetParam.
class TerminalAlert : public TerminalFrontEnd, public ::testing::WithParamInterface<AlertCase> {};

// The system version given here makes the updater show its warning before the main window. Each
// case then answers it with its own keys, and both answers must end in status 0.
TEST_P(TerminalAlert, OldSystemWarningAnswers) {
  Launch("TOOLBOX_SYSTEM_VERSION=0x1055");
  ASSERT_TRUE(mSession.WaitForText("[ Cancel ]")) << mSession.Screen();
  std::string screen = mSession.Screen();
  for (const char* text : {"[i] Note", "This update needs Mac OS X 10.5.6", "[[ OK ]]"})
    EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
  // In the desktop's order: the default button at the right; the box is
  // titled with the application's name.
  EXPECT_NE(screen.find("[ Cancel ] [[ OK ]]"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\u2500 Velmara Update \u2500"), std::string::npos) << screen;
  // This also records the count of waits seen so far, so the WaitForMainWindow below needs a new
  // wait for a key and cannot be satisfied by the alert's.
  WaitUntilReadingKeys();
  for (const std::string& key : GetParam().keys) mSession.SendKeys(key);
  // After OK the updater runs on and has to be quit with Ctrl-Q; after Cancel it ends by itself.
  if (GetParam().windowFollows) {
    WaitForMainWindow();
    EXPECT_EQ(mSession.Screen().find("[ Cancel ]"), std::string::npos);
    mSession.SendKeys("C-q");
  }
  ASSERT_TRUE(WaitForEnd()) << mSession.Screen();
  EXPECT_EQ(ExitStatus(), 0);
  ExpectTerminalGivenBack();
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// hold only characters GoogleTest allows there.
INSTANTIATE_TEST_SUITE_P(
    Buttons, TerminalAlert,
    ::testing::Values(AlertCase{"EnterTakesOk", {"Enter"}, true},
                      AlertCase{"SpaceOnOk", {"Space"}, true},
                      // No cancel button: Esc leaves the alert up.
                      AlertCase{"TabThenEnterTakesCancel", {"Escape", "Tab", "Enter"}, false},
                      AlertCase{"RightThenEnterTakesCancel", {"Right", "Enter"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct SignalCase {
  const char* name;
  int signal;
};

void PrintTo(const SignalCase& value, std::ostream* out) {
  *out << value.name;
}

class TerminalSignal : public TerminalFrontEnd, public ::testing::WithParamInterface<SignalCase> {};

// Ends the updater by a signal while the alert is up and the terminal is in the updater's modes,
// then checks that the shell gets its modes and screen back.
TEST_P(TerminalSignal, GivesTheTerminalBack) {
  Launch("TOOLBOX_SYSTEM_VERSION=0x1055");
  // The inner sh writes its own process number and then execs the updater, which keeps that
  // number, so kill below reaches the updater and not a shell around it.
  pid_t pid = UpdaterPid();
  ASSERT_TRUE(mSession.WaitForText("[ Cancel ]")) << mSession.Screen();
  WaitUntilReadingKeys();
  if (GetParam().signal == SIGINT)
    mSession.SendKeys("C-c");  // through the terminal, as a user does
  else
    ASSERT_EQ(kill(pid, GetParam().signal), 0);
  ASSERT_TRUE(WaitForEnd()) << mSession.Screen();
  // The shell reports death by a signal as 128 plus its number: 130 for SIGINT (2), 139 for
  // SIGSEGV (11), 143 for SIGTERM (15).
  EXPECT_EQ(ExitStatus(), 128 + GetParam().signal);
  ExpectTerminalGivenBack();
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignal,
                         ::testing::Values(SignalCase{"CtrlC", SIGINT}, SignalCase{"Term", SIGTERM},
                                           SignalCase{"Hangup", SIGHUP},
                                           SignalCase{"Segfault", SIGSEGV},
                                           SignalCase{"Abort", SIGABRT}),
                         [](const auto& info) { return std::string(info.param.name); });

// A terminal type the screen cannot be drawn on stops the program with a
// line that says what to do, and leaves the terminal as it was.
TEST_F(TerminalFrontEnd, UnusableTerminalTypesSayWhatToDo) {
  for (auto [term, says] : {std::pair{"dumb", "cannot place the cursor; set TERM"},
                            {"no-such-terminal", "is not known here; set TERM"}}) {
    // Both passes share one session and scratch folder. A "finished" left by the first pass would
    // end the second wait at once, and the old status would be read. On the first pass there is
    // nothing to remove, which is no error.
    fs::remove(Scratch() / "finished");
    Launch(std::string("TERM=") + term);
    ASSERT_TRUE(WaitForEnd()) << mSession.Screen();
    EXPECT_EQ(ExitStatus(), 2) << term;
    // The first pass's message may still be on the screen in the second, so the two expected texts
    // differ and each can only come from its own run.
    EXPECT_NE(mSession.Screen().find(says), std::string::npos) << term << "\n" << mSession.Screen();
    ExpectTerminalGivenBack();
  }
}

// The terminal's entry is read once on the way to the first screen.
TEST_F(TerminalFrontEnd, ReadsTheTerminalsEntryOnce) {
  if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "strace is not installed";
  // Launch puts this text between env's assignments and the sh command, so env runs strace, and
  // strace runs the shell that becomes the updater. Its output goes to a file because on stderr it
  // would mix with the screen.
  Launch("TERM=tmux-256color COLORTERM= strace -f -e trace=openat -o " +
         Quote((Scratch() / "trace").string()));
  WaitForMainWindow();
  mSession.SendKeys("C-q");
  ASSERT_TRUE(WaitForEnd()) << mSession.Screen();
  std::istringstream trace(ReadFile(Scratch() / "trace"));
  int opened = 0;
  for (std::string line; std::getline(trace, line);) {
    // The closing quote makes the path end in the entry's name. Failed tries in other directories
    // of the search are logged with ENOENT and are not counted.
    if (line.find("/tmux-256color\"") != std::string::npos &&
        line.find("ENOENT") == std::string::npos)
      ++opened;
  }
  EXPECT_EQ(opened, 1) << ReadFile(Scratch() / "trace");
}

// Launch sets LANG itself, but env lets a later assignment win, so this one empties it. LC_ALL is
// emptied too, since a value there would override LC_MESSAGES.
TEST_F(TerminalFrontEnd, DrawsLocalizedTextsWithTheirAccents) {
  // The French strings are taken while the character set stays UTF-8.
  Launch("LANG= LC_ALL= LC_CTYPE=C.UTF-8 LC_MESSAGES=fr_FR.UTF-8");
  ASSERT_TRUE(mSession.WaitForText("[[ Localiser Velmara ]]")) << mSession.Screen();
  std::string screen = mSession.Screen();
  EXPECT_NE(screen.find(" Mise \u00e0 jour de Velmara "), std::string::npos) << screen;
  EXPECT_NE(screen.find("[ Quitter ]"), std::string::npos) << screen;
  // The toolbox's own texts and the menus are French too.
  EXPECT_NE(screen.find("F10 : menus"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" Mise \u00e0 jour  Fichier "), std::string::npos) << screen;
  WaitUntilReadingKeys();
  mSession.SendKeys("Enter");
  ASSERT_TRUE(mSession.WaitForText("[[ Choisir ]]")) << mSession.Screen();
  screen = mSession.Screen();
  for (const char* text : {"[ Annuler ]", "Dossier : ", "Entr\u00e9e : ouvrir ou choisir"})
    EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
  // A typed path has its own keys, in French too.
  WaitUntilReadingKeys();
  mSession.SendText("/");
  ASSERT_TRUE(mSession.WaitForText("\u00c9chap : fermer")) << mSession.Screen();
  EXPECT_NE(mSession.Screen().find("Aller \u00e0 : /"), std::string::npos) << mSession.Screen();
  WaitUntilReadingKeys();
  // Escape works one level at a time: the first closes only the typed path and brings the list's
  // hints back, the second closes the dialog. The wait between them keeps the second for the list.
  mSession.SendKeys("Escape");
  ASSERT_TRUE(mSession.WaitForText("Entr\u00e9e : ouvrir ou choisir")) << mSession.Screen();
  WaitUntilReadingKeys();
  mSession.SendKeys("Escape");
  ASSERT_TRUE(mSession.WaitForScreen([](const std::string& screen) {
    return screen.find("[[ Choisir ]]") == std::string::npos;
  })) << mSession.Screen();
  mSession.SendKeys("C-q");
  ASSERT_TRUE(WaitForEnd()) << mSession.Screen();
  ExpectTerminalGivenBack();
}

TEST_F(TerminalFrontEnd, LocateChoosesTheGameAndOpensTheInstaller) {
  MakeGame();
  fs::create_directories(Scratch() / "Applications/\u30b2\u30fc\u30e0");  // a wide-character name
  Launch();
  WaitForMainWindow();
  mSession.SendKeys("Enter");
  ASSERT_TRUE(mSession.WaitForText("Choose your copy of Velmara.")) << mSession.Screen();
  ASSERT_TRUE(mSession.WaitForText("Velmara.app")) << mSession.Screen();
  std::string screen = mSession.Screen();
  EXPECT_NE(screen.find("Applications"), std::string::npos) << screen;
  EXPECT_NE(screen.find("[ Cancel ] [[ Choose ]]"), std::string::npos) << screen;
  // Titled with the application's name, as the desktop's dialog is.
  auto [messageRow, messageCol] = Locate(mSession, "Choose your copy of Velmara.");
  // The title is looked up one row above the message, so row 0, or -1 for a text not found, would
  // index outside the lines.
  ASSERT_GT(messageRow, 0) << screen;
  EXPECT_NE(mSession.ScreenLines()[messageRow - 1].find("\u2500 Velmara Update \u2500"),
            std::string::npos)
      << screen;
  // The folder with the wide name is marked as a folder, and the list's
  // frame stays straight beside it.
  std::vector<std::string> lines = mSession.ScreenLines();
  // The folder's name is three characters of three bytes and two columns each: 9 bytes but 6
  // columns. Only a width in columns can match the game's row. A row that is not found stays -1
  // and fails one of the checks below.
  int gameWidth = -1, folderWidth = -1;
  for (const std::string& line : lines) {
    std::string trimmed = line.substr(0, line.find_last_not_of(' ') + 1);
    if (line.find("Velmara.app") != std::string::npos) gameWidth = DisplayWidth(trimmed);
    if (line.find("\u30b2\u30fc\u30e0/") != std::string::npos) folderWidth = DisplayWidth(trimmed);
  }
  EXPECT_GT(gameWidth, 0) << screen;
  EXPECT_EQ(folderWidth, gameWidth) << screen;

  // Backspace goes up; typing a name jumps to it and Enter goes back in.
  mSession.SendKeys("BSpace");
  ASSERT_TRUE(mSession.WaitForText("Applications/")) << mSession.Screen();
  // The lower-case letters must find "Applications", and below "Velmara.app", so the jump ignores
  // case.
  mSession.SendText("appl");
  mSession.SendKeys("Enter");
  ASSERT_TRUE(mSession.WaitForText("Velmara.app")) << mSession.Screen();
  mSession.SendText("vel");
  mSession.SendKeys("Enter");
  // The opener script writes its argument to this file, so its appearance shows that the installer
  // was handed over. The updater then quits with no further key.
  ASSERT_TRUE(mSession.WaitForFile(Scratch() / "opened")) << mSession.Screen();
  EXPECT_NE(ReadFile(Scratch() / "opened").find("Update (US).pkg"), std::string::npos);
  ASSERT_TRUE(WaitForEnd()) << mSession.Screen();
  EXPECT_EQ(ExitStatus(), 0);
  ExpectTerminalGivenBack();
}

TEST_F(TerminalFrontEnd, CancellingTheChooseDialogKeepsTheWindow) {
  MakeGame();
  Launch();
  WaitForMainWindow();
  mSession.SendKeys("Enter");
  ASSERT_TRUE(mSession.WaitForText("[[ Choose ]]")) << mSession.Screen();
  mSession.SendKeys("Escape");
  ASSERT_TRUE(mSession.WaitForScreen([](const std::string& screen) {
    return screen.find("[[ Choose ]]") == std::string::npos &&
           screen.find("[[ Locate Velmara ]]") != std::string::npos;
  })) << mSession.Screen();
  EXPECT_FALSE(fs::exists(Scratch() / "opened"));
  mSession.SendKeys("C-q");
  ASSERT_TRUE(WaitForEnd()) << mSession.Screen();
  ExpectTerminalGivenBack();
}

// Under this terminal type clicks are sent in the older form that Click writes, with coordinates
// as single offset bytes.
TEST_F(TerminalFrontEnd, MouseOpensMenusAndPressesButtons) {
  Launch("TERM=tmux-256color");
  WaitForMainWindow();
  auto [barRow, fileCol] = Locate(mSession, " File ");
  ASSERT_EQ(barRow, 0);
  // Locate gives the cell of the blank before "File", so one column further is the F; likewise two
  // columns past the bracket of "[ Quit ]" is the Q.
  Click(mSession, 0, fileCol + 1);
  ASSERT_TRUE(mSession.WaitForText("^N")) << mSession.Screen();
  // A click outside the open menu only closes it.
  auto [quitRow, quitCol] = Locate(mSession, "[ Quit ]");
  Click(mSession, quitRow, quitCol + 2);
  ASSERT_TRUE(mSession.WaitForScreen([](const std::string& screen) {
    return screen.find("^N") == std::string::npos;
  })) << mSession.Screen();
  // The first click landed on Quit's own cell, so a program still running shows that the menu
  // swallowed it. The same click again, with the menu closed, presses the button.
  EXPECT_FALSE(fs::exists(Scratch() / "finished"));
  Click(mSession, quitRow, quitCol + 2);
  ASSERT_TRUE(WaitForEnd()) << mSession.Screen();
  EXPECT_EQ(ExitStatus(), 0);
  ExpectTerminalGivenBack();
}

// Under xterm's description clicks come as SGR reports; a report that no
// terminal sends (too many fields) is dropped, and the program goes on.
TEST_F(TerminalFrontEnd, SgrMouseReportsAndBrokenOnes) {
  Launch("TERM=xterm-256color");
  WaitForMainWindow();
  // Builds ESC [ < followed by 32 semicolons, then "9" and "M": 33 fields where a click has three.
  // The menu click that follows shows that the input after it is still understood.
  std::string tooLong = "1b 5b 3c";
  for (int i = 0; i < 32; ++i) tooLong += " 3b";
  mSession.Tmux("send-keys -t main -H " + tooLong + " 39 4d");
  auto [barRow, fileCol] = Locate(mSession, " File ");
  ASSERT_EQ(barRow, 0);
  SgrClick(mSession, 0, fileCol + 1);
  ASSERT_TRUE(mSession.WaitForText("^N")) << mSession.Screen();
  mSession.SendKeys("Escape");
  auto [quitRow, quitCol] = Locate(mSession, "[ Quit ]");
  ASSERT_GE(quitRow, 0) << mSession.Screen();
  SgrClick(mSession, quitRow, quitCol + 2);
  ASSERT_TRUE(WaitForEnd()) << mSession.Screen();
  EXPECT_EQ(ExitStatus(), 0);
  ExpectTerminalGivenBack();
}

// The sixty folders sort before Velmara.app and push it out of the first view, so reaching it
// proves that the list scrolls with the cursor.
TEST_F(TerminalFrontEnd, LongListsScrollToTheCursor) {
  MakeGame();
  for (int i = 0; i < 60; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Folder %02d", i);
    fs::create_directories(Scratch() / "Applications" / name);
  }
  Launch();
  WaitForMainWindow();
  mSession.SendKeys("Enter");
  ASSERT_TRUE(mSession.WaitForText("Folder 00/")) << mSession.Screen();
  std::string screen = mSession.Screen();
  EXPECT_EQ(screen.find("Velmara.app"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\u2193"), std::string::npos) << screen;  // more below
  mSession.SendText("vel");
  // The game in view, the first folder gone and an up arrow together show that the list itself
  // moved, not just the selection.
  ASSERT_TRUE(mSession.WaitForScreen([](const std::string& screen) {
    return screen.find("Velmara.app") != std::string::npos &&
           screen.find("Folder 00/") == std::string::npos &&
           screen.find("\u2191") != std::string::npos;
  })) << mSession.Screen();
  mSession.SendKeys("Home");
  ASSERT_TRUE(mSession.WaitForText("Folder 00/")) << mSession.Screen();
  // The game is the last entry, so End must select it; a choice of any folder would open that
  // folder and never write "opened".
  mSession.SendKeys("End");
  mSession.SendKeys("Enter");
  ASSERT_TRUE(mSession.WaitForFile(Scratch() / "opened")) << mSession.Screen();
  ASSERT_TRUE(WaitForEnd()) << mSession.Screen();
  ExpectTerminalGivenBack();
}

}  // namespace
}  // namespace terminal_test
