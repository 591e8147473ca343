// The choose dialog's keys and clicks over a real folder tree: opening,
// going up, typing a name or a path, hidden items, and choosing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Unicode.h"
#include "nav/ChooseSession.h"
#include "support/GameBundle.h"
#include "support/Updater.h"
#include "testing/TestPlane.h"

namespace {

using Part = ChooseSession::Part;
using Clock = ChooseSession::Clock;

// Folders and packages are shown, plain files hidden, as the updater's
// filter has it for everything but other packages.
Boolean FoldersOnly(AEDesc*, void* info, void*, NavFilterModes) {
  return static_cast<NavFileOrFolderInfo*>(info)->isFolder;
}

class ChooseSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testplane::StartHeadless("");
    mApps = mScratch / "Apps";
    fs::create_directories(mApps / "Games/Saves");
    fs::create_directories(mApps / "\u00c9ditions");
    fs::create_directories(mApps / ".hidden");
    support::MakeGame(mApps);
    support::WriteFile(mApps / "Read Me.txt", "notes\n");
    support::WriteFile(mApps / ".dotfile", "x\n");
    // Both settings are made before the folder is opened, so that its listing already goes by
    // them.
    mBrowser.supportPackages = true;
    mBrowser.filter = FoldersOnly;
    ASSERT_EQ(mBrowser.GoTo(mApps.string()), noErr);
  }
  void TearDown() override { testplane::Reset(); }

  std::string Cursor(const ChooseSession& session) const {
    // An empty folder has no item for the cursor to index.
    return mBrowser.items.empty() ? "none" : mBrowser.items[session.Cursor()].name;
  }

  // Sends each key in turn and tells whether the session took them all. The keys of one call share
  // one time.
  static bool Keys(ChooseSession& session, const std::vector<const char*>& names,
                   Clock::time_point at = Clock::now()) {
    bool all = true;
    for (const char* name : names) {
      KeyPress key;
      EXPECT_TRUE(ParseKeyName(name, &key)) << name;
      // Key comes first in the condition, so that a refused key does not keep the later ones from
      // being sent.
      all = session.Key(key, at) && all;
    }
    return all;
  }

  static void Type(ChooseSession& session, const std::string& text,
                   Clock::time_point at = Clock::now()) {
    std::string_view rest = text;
    for (size_t offset = 0; offset < rest.size();) {
      KeyPress key = CharacterKey(host::DecodeUTF8(rest, offset));
      session.Key(key, at);
    }
  }

  // Counts over the whole transcript, so a test that expects a number means the total since SetUp.
  int Beeps() const {
    int count = 0;
    for (const std::string& line : testplane::TranscriptLines()) count += line == "beep";
    return count;
  }

  // The path of the first selected item, or an empty string if the dialog was cancelled, is still
  // up, or has nothing selected.
  std::string Chosen() const {
    if (mBrowser.action != kNavUserActionChoose || mBrowser.selection.empty()) return "";
    return mBrowser.PathOf(mBrowser.selection.front());
  }

  support::ScratchDir mScratch;
  fs::path mApps;
  NavBrowser mBrowser;
};

TEST_F(ChooseSessionTest, CursorStartsOnTheStartSelectionElseTheFirstItem) {
  ChooseSession session(mBrowser);
  std::vector<std::string> names;
  for (const NavItem& item : mBrowser.items) names.push_back(item.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Games", "Velmara.app", "\u00c9ditions"}));
  EXPECT_EQ(Cursor(session), "Games");
  EXPECT_EQ(mBrowser.selection, (std::vector<size_t>{0}));
  EXPECT_EQ(session.Focus(), Part::kList);

  // The start selection is looked at when a session is made, so a second session over the same
  // browser is needed to see it.
  mBrowser.startSelection = (mApps / "Velmara.app").string();
  ChooseSession selected(mBrowser);
  EXPECT_EQ(Cursor(selected), "Velmara.app");
}

TEST_F(ChooseSessionTest, ReturnOpensFoldersAndChoosesTheRest) {
  ChooseSession session(mBrowser);
  // The listing number changes when another folder is shown, which tells a new list from the old
  // one.
  unsigned listing = session.Listing();
  EXPECT_TRUE(Keys(session, {"Return"}));
  EXPECT_EQ(mBrowser.folder, (mApps / "Games").string());
  EXPECT_EQ(Cursor(session), "Saves");
  EXPECT_NE(session.Listing(), listing);
  // Back up, the cursor on the folder left; Alt+Up too, once more.
  EXPECT_TRUE(Keys(session, {"Backspace"}));
  EXPECT_EQ(mBrowser.folder, mApps.string());
  EXPECT_EQ(Cursor(session), "Games");
  EXPECT_TRUE(Keys(session, {"Alt+Up"}));
  EXPECT_EQ(mBrowser.folder, mScratch.Path().string());
  EXPECT_EQ(Cursor(session), "Apps");
  // Return opens Apps with the cursor on Games, and Down moves to Velmara.app. The last Return
  // chooses it, because a package is treated as an item and not opened like a folder.
  EXPECT_TRUE(Keys(session, {"Return", "Down", "Return"}));
  EXPECT_TRUE(session.Done());
  EXPECT_EQ(Chosen(), (mApps / "Velmara.app").string());
}

TEST_F(ChooseSessionTest, ChooseButtonChoosesTheSelectedItemEvenAFolder) {
  ChooseSession session(mBrowser);
  EXPECT_TRUE(Keys(session, {"Tab"}));
  EXPECT_EQ(session.Focus(), Part::kCancel);
  // Return in the list would have opened Games. On the Choose button the same key chooses it, so
  // the focus has to be moved there first.
  EXPECT_TRUE(Keys(session, {"Right"}));
  EXPECT_EQ(session.Focus(), Part::kChoose);
  EXPECT_TRUE(Keys(session, {"Return"}));
  EXPECT_EQ(Chosen(), (mApps / "Games").string());
}

TEST_F(ChooseSessionTest, FolderThatCannotBeOpenedStays) {
  ChooseSession session(mBrowser);
  // The folder goes after it was listed, so the list still offers it and the failure comes just
  // when Return tries to open it.
  fs::remove_all(mApps / "Games");
  EXPECT_FALSE(Keys(session, {"Return"}));
  EXPECT_FALSE(session.Done());
  EXPECT_EQ(mBrowser.folder, mApps.string());
  EXPECT_EQ(Beeps(), 1);
}

TEST_F(ChooseSessionTest, TypingANameMovesToIt) {
  ChooseSession session(mBrowser);
  // Times are handed in, so the pauses between names need no waiting. The first four letters share
  // one moment and so count as typed without a pause.
  Clock::time_point start = Clock::now();
  Type(session, "vel", start);
  EXPECT_EQ(Cursor(session), "Velmara.app");
  Type(session, "g", start);  // fits nothing as "velg": a name of its own
  EXPECT_EQ(Cursor(session), "Games");
  Type(session, "\u00e9", start + std::chrono::seconds(2));
  EXPECT_EQ(Cursor(session), "\u00c9ditions");
  Type(session, "x", start + std::chrono::seconds(4));
  EXPECT_EQ(Cursor(session), "\u00c9ditions");
  // The one beep is for x, which begins no name. Starting over with g after vel was not a refusal
  // and made no sound.
  EXPECT_EQ(Beeps(), 1);
  EXPECT_FALSE(session.Done());
}

TEST_F(ChooseSessionTest, TypedPathGoesToAFolderOrChoosesAShownItem) {
  // With the scratch folder as home, ~/Apps/ below is the same folder as mApps.
  setenv("HOME", mScratch.Path().c_str(), 1);
  ChooseSession session(mBrowser);
  // '/' starts it; Return goes there.
  Type(session, (mApps / "Games").string());
  EXPECT_TRUE(session.PathOpen());
  EXPECT_EQ(session.Focus(), Part::kPath);
  EXPECT_EQ(session.PathText(), (mApps / "Games").string());
  EXPECT_TRUE(Keys(session, {"Return"}));
  EXPECT_FALSE(session.PathOpen());
  EXPECT_EQ(mBrowser.folder, (mApps / "Games").string());
  // '~' is the home folder; Ctrl+L starts an empty path, taken in the folder shown.
  Type(session, "~/Apps/");
  EXPECT_TRUE(Keys(session, {"Return"}));
  EXPECT_EQ(mBrowser.folder, mApps.string());
  EXPECT_TRUE(Keys(session, {"Ctrl+L"}));
  EXPECT_EQ(session.PathText(), "");
  // Backspace turns Gamez into Game, and the rest makes it Games/../Games/Saves. Taken from Apps,
  // that leads to Games/Saves.
  Type(session, "Gamez");
  EXPECT_TRUE(Keys(session, {"Backspace"}));
  Type(session, "s/../Games/Saves");
  EXPECT_TRUE(Keys(session, {"Return"}));
  EXPECT_EQ(mBrowser.folder, (mApps / "Games/Saves").string());
  // A full path works from any folder. This one ends at a shown package, so Return chooses it
  // where a folder would have been opened.
  Type(session, (mApps / "Velmara.app").string());
  EXPECT_TRUE(Keys(session, {"Return"}));
  EXPECT_EQ(Chosen(), (mApps / "Velmara.app").string());
}

TEST_F(ChooseSessionTest, TypedPathIsEditedAtItsCaret) {
  ChooseSession session(mBrowser);
  std::string apps = mApps.string();
  Type(session, apps + "/G\u00e9mes");
  EXPECT_EQ(session.PathCaret(), session.PathText().size());
  // Left steps over a whole character; typing goes in at the caret.
  EXPECT_TRUE(Keys(session, {"Left", "Left", "Left"}));
  EXPECT_EQ(session.PathCaret(), apps.size() + 4);
  EXPECT_TRUE(Keys(session, {"Backspace"}));
  Type(session, "a");
  EXPECT_EQ(session.PathText(), apps + "/Games");
  EXPECT_EQ(session.PathCaret(), apps.size() + 3);
  // Delete takes the character at the caret; Home and End go to the ends.
  EXPECT_TRUE(Keys(session, {"Delete", "Home"}));
  EXPECT_EQ(session.PathText(), apps + "/Gaes");
  EXPECT_EQ(session.PathCaret(), 0u);
  EXPECT_FALSE(Keys(session, {"Left"}));
  EXPECT_FALSE(Keys(session, {"Backspace"}));
  EXPECT_TRUE(Keys(session, {"End"}));
  EXPECT_FALSE(Keys(session, {"Right"}));
  EXPECT_FALSE(Keys(session, {"Delete"}));
  // One beep for each key refused at an end of the text: Left and Backspace at the start, Right
  // and Delete at the end.
  EXPECT_EQ(Beeps(), 4);
  // The list keeps its keys: the focus is still on the path.
  EXPECT_EQ(session.Focus(), Part::kPath);
  EXPECT_EQ(Cursor(session), "Games");
  // The path is gone to as it stands after the edits.
  EXPECT_TRUE(Keys(session, {"Left", "Left"}));
  Type(session, "m");
  EXPECT_TRUE(Keys(session, {"Return"}));
  EXPECT_EQ(mBrowser.folder, apps + "/Games");
}

TEST_F(ChooseSessionTest, TypedPathToWhatIsNotShownIsRefused) {
  ChooseSession session(mBrowser);
  // The cursor is moved off the first item, so that a refused path which listed the folder afresh
  // and reset the cursor would be noticed.
  EXPECT_TRUE(Keys(session, {"Down"}));
  // The first path exists but the filter hides it; the second does not exist. Both are refused
  // alike, with one beep each.
  for (const std::string& path : {(mApps / "Read Me.txt").string(), (mApps / "Nowhere").string()}) {
    Type(session, path);
    EXPECT_FALSE(Keys(session, {"Return"})) << path;
    // The dialog stays where it was, the path open to be mended.
    EXPECT_EQ(mBrowser.folder, mApps.string());
    EXPECT_EQ(Cursor(session), "Velmara.app");
    EXPECT_TRUE(session.PathOpen());
    EXPECT_EQ(session.PathText(), path);
    EXPECT_TRUE(Keys(session, {"Escape"}));
    EXPECT_FALSE(session.PathOpen());
    EXPECT_FALSE(session.Done());
  }
  EXPECT_EQ(Beeps(), 2);
  // With no path open, Escape cancels.
  EXPECT_TRUE(Keys(session, {"Escape"}));
  EXPECT_TRUE(session.Done());
  EXPECT_EQ(mBrowser.action, UInt32(kNavUserActionCancel));
}

TEST_F(ChooseSessionTest, ControlHShowsHiddenItemsThroughTheFilter) {
  ChooseSession session(mBrowser);
  EXPECT_TRUE(Keys(session, {"Down", "Ctrl+H"}));
  std::vector<std::string> names;
  for (const NavItem& item : mBrowser.items) names.push_back(item.name);
  // The hidden folder is shown; the hidden file is still the filter's to hide.
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "Games", "Velmara.app", "\u00c9ditions"}));
  // The cursor keeps to its item, not its index: .hidden comes in at the front and moves
  // Velmara.app from 1 to 2.
  EXPECT_EQ(Cursor(session), "Velmara.app");
  EXPECT_TRUE(Keys(session, {"Ctrl+H"}));
  EXPECT_EQ(mBrowser.items.size(), 3u);
}

TEST_F(ChooseSessionTest, MovingTheCursorAndTheFocus) {
  ChooseSession session(mBrowser);
  // A page moves by one row less than it shows, so with 2 rows PageDown goes from index 0 to 1 and
  // then to 2. Movement stops at both ends of the list and does not wrap.
  session.SetPageRows(2);
  struct Step {
    const char* key;
    const char* cursor;
  };
  const Step steps[] = {{"PageDown", "Velmara.app"},
                        {"PageDown", "\u00c9ditions"},
                        {"Down", "\u00c9ditions"},
                        {"Home", "Games"},
                        {"Up", "Games"},
                        {"End", "\u00c9ditions"},
                        {"PageUp", "Velmara.app"}};
  for (const Step& step : steps) {
    Keys(session, {step.key});
    EXPECT_EQ(Cursor(session), step.cursor) << step.key;
  }
  // Tab walks the list and the buttons; with a path open, the path too.
  Part expected[] = {Part::kCancel, Part::kChoose, Part::kList};
  for (Part part : expected) {
    Keys(session, {"Tab"});
    EXPECT_EQ(session.Focus(), part);
  }
  // An open path stands before the list in the Tab order, so BackTab from it wraps round to
  // Choose.
  Type(session, "/");
  EXPECT_TRUE(Keys(session, {"BackTab"}));
  EXPECT_EQ(session.Focus(), Part::kChoose);
  EXPECT_TRUE(Keys(session, {"Tab"}));
  EXPECT_EQ(session.Focus(), Part::kPath);
  // An arrow goes back to the list; Space on Cancel cancels.
  EXPECT_TRUE(Keys(session, {"Up", "BackTab", "BackTab", "BackTab", "Space"}));
  EXPECT_EQ(mBrowser.action, UInt32(kNavUserActionCancel));
}

TEST_F(ChooseSessionTest, ClicksAndTheScriptedChoice) {
  ChooseSession session(mBrowser);
  EXPECT_TRUE(session.Select(1));
  EXPECT_EQ(Cursor(session), "Velmara.app");
  // The list has three items, so index 7 is refused.
  EXPECT_FALSE(session.Select(7));
  EXPECT_TRUE(session.Activate(0));
  EXPECT_EQ(mBrowser.folder, (mApps / "Games").string());
  // The scripted choice takes the dialog's route from the root.
  std::string name;
  // A scripted choice must be a full path. Each failure below gives its own answer and leaves the
  // dialog up, so one session can serve for all the attempts.
  EXPECT_EQ(session.ChooseItemAt("Games", &name), ChooseSession::Choice::kNotAnItemPath);
  EXPECT_EQ(session.ChooseItemAt((mApps / "Nowhere/x").string(), &name),
            ChooseSession::Choice::kCannotOpen);
  // The name is that of the step where the route broke off, not of the path's last part: Nowhere,
  // not x. In the next attempt it is the package, which cannot be entered.
  EXPECT_EQ(name, "Nowhere");
  EXPECT_EQ(session.ChooseItemAt((mApps / "Velmara.app/Contents").string(), &name),
            ChooseSession::Choice::kCannotOpen);
  EXPECT_EQ(name, "Velmara.app");
  EXPECT_EQ(session.ChooseItemAt((mApps / "Read Me.txt").string(), &name),
            ChooseSession::Choice::kNotOffered);
  EXPECT_EQ(name, "Read Me.txt");
  EXPECT_FALSE(session.Done());
  // The dots and the closing slash are resolved, which leaves Games. As the end of the route the
  // folder is chosen, not opened.
  EXPECT_EQ(session.ChooseItemAt((mApps / "Games/Saves/../../Games/").string(), &name),
            ChooseSession::Choice::kChosen);
  EXPECT_EQ(Chosen(), (mApps / "Games").string());
}

}  // namespace
