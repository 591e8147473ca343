// The table of key cases on the desktop: the updater on an Xvfb of its own,
// the keys sent to its windows as GDK key events, and what it shows read
// from the widgets' dumps.
#include <gtest/gtest.h>

#include <map>

#include "gtk/DesktopRun.h"
#include "support/KeyTable.h"

namespace gtk_test {
namespace {

using namespace keytable;

// Plays each case of the shared key table in one run of the updater and compares the result with
// the table afterwards. The case's steps become a script of "key", "type" and "dump" lines, and
// each look in the table adds one dump. Nothing is checked while the program runs, so the n-th
// dump has to answer the n-th look. Read boils a dump's lines down to a Seen, which
// keytable::Mismatch then holds against that look.
const std::string kModule = std::string(UPDATE_TEST_BUNDLE) + "/Contents/PlugIns/libgtkbackend.so";

// The toolbox's keys as GTK writes accelerators.
std::string GtkKey(const std::string& name) {
  // Only names that GTK spells differently need an entry. Shift+Tab reaches GTK as the keysym
  // ISO_Left_Tab, so BackTab can't be written as Tab with a modifier.
  static const std::map<std::string, std::string> kNames = {
      {"BackTab", "<Shift>ISO_Left_Tab"}, {"PageUp", "Page_Up"}, {"PageDown", "Page_Down"},
      {"Backspace", "BackSpace"},         {"Space", "space"},    {"Alt+Up", "<Alt>Up"}};
  return keytable::DriverKeyName(name, kNames, "<Control>", "<Alt>");
}

// The quoted text that starts a dump line's value.
std::string Quoted(const std::string& line, size_t from) {
  size_t open = line.find('"', from);
  if (open == std::string::npos) return "";
  std::string text;
  for (size_t at = open + 1; at < line.size() && line[at] != '"'; ++at) {
    // A backslash is dropped and the character after it kept as it stands, so an escaped quote
    // does not end the text: "a\"b" gives a"b, while an escaped line break gives a plain n.
    if (line[at] == '\\' && at + 1 < line.size()) ++at;
    text += line[at];
  }
  return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
  // The size test has to come first: with a shorter text the unsigned subtraction would wrap and
  // compare would throw.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// What one dump shows of the window in front (the first one it lists).
Seen Read(const std::vector<std::string>& dump) {
  Seen seen;
  if (dump.empty()) return seen;
  std::string heading = dump[0];
  seen.front = EndsWith(heading, " modal choose")  ? Front::kChoose
               : EndsWith(heading, " modal alert") ? Front::kAlert
                                                   : Front::kWindow;
  bool inBar = false;
  std::vector<std::string> bar;
  // The next heading starts with "window " in the first column and ends the loop, so widgets of
  // the windows behind never mix into this one.
  for (size_t i = 1; i < dump.size() && dump[i].rfind("window ", 0) != 0; ++i) {
    const std::string& line = dump[i];
    seen.text += line + "\n";
    bool focus = EndsWith(line, " focus");
    if (line.rfind("  menu ", 0) == 0 && EndsWith(line, " open")) {
      // An open menu takes over from what the heading said, since the keys go to it first.
      seen.front = Front::kMenu;
      seen.menu = Quoted(line, 0);
    }
    // In the choose dialog this button comes just before the path bar, whose buttons look like any
    // others in the dump. Their place after it is what tells them apart, whether it is enabled or
    // not.
    if (line == "  button \"Enclosing Folder\"" ||
        line == "  button \"Enclosing Folder\" disabled") {
      inBar = true;
      continue;
    }
    if (line.rfind("  button ", 0) == 0) {
      std::string title = Quoted(line, 0);
      // The dialog's own buttons end the bar even if none of its buttons was active; they are then
      // handled as ordinary buttons below.
      if (inBar && (title == "Cancel" || title == "Choose")) inBar = false;
      if (inBar) {
        bar.push_back(title);
        // The active button is the folder being shown, so the path is made of the buttons up to
        // it. The parts "/", "home" and "games" give "/", "/home" and then "/home/games"; the test
        // for "/" avoids a doubled slash after the root.
        if (line.find(" active") != std::string::npos) {
          std::string folder;
          for (const std::string& part : bar)
            folder += part == "/" ? "/" : (folder == "/" ? "" : "/") + part;
          seen.folder = folder;
          inBar = false;
        }
        continue;
      }
      if (focus) {
        // The table knows the dialog's two buttons by fixed words, so a title other than Cancel
        // counts as "choose". Elsewhere the title itself is the focus.
        seen.focus =
            seen.front == Front::kChoose ? (title == "Cancel" ? "cancel" : "choose") : title;
      }
      continue;
    }
    if (line == "  list focus") seen.focus = "list";
    if (line.rfind("  entry ", 0) == 0) {
      seen.path = Quoted(line, 0);
      if (focus) seen.focus = "path";
    }
    if (line.rfind("  row ", 0) == 0 && EndsWith(line, " selected")) seen.cursor = Quoted(line, 0);
  }
  return seen;
}

class DesktopKeys : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (!fs::exists(kModule)) GTEST_SKIP() << "the desktop front end was not built (no GTK 3)";
    std::string why;
    if (!mDisplay.Start(&why)) GTEST_SKIP() << why;
    keytable::MakeFixture(mScratch.Path());
    WriteFile(mScratch / "opener",
              "#!/bin/sh\nprintf '%s' \"$1\" > '" + (mScratch / "opened").string() + "'\n");
    fs::permissions(mScratch / "opener", fs::perms::owner_all);
  }

  VirtualDisplay mDisplay;
  ScratchDir mScratch;
};

TEST_P(DesktopKeys, KeysGiveWhatTheTableSays) {
  const Case& test = GetParam();
  const fs::path& root = mScratch.Path();
  std::string steps;
  // Filled in step with the "dump" lines of the script, which is what lets the two be paired by
  // index later.
  std::vector<Look> looks;
  for (const Step& step : test.steps) {
    if (step.kind == Step::kKey) steps += "key " + GtkKey(step.text) + "\n";
    if (step.kind == Step::kType) steps += "type " + keytable::Expand(step.text, root) + "\n";
    if (step.kind == Step::kLook) {
      steps += "dump\n";
      looks.push_back(step.look);
    }
  }
  // HOME is given here because RunDesktop otherwise points it at a "home" folder in the scratch
  // directory, while the fixture lies at the root.
  std::map<std::string, std::string> settings = {
      {"TOOLBOX_APPLICATIONS", (root / "Applications").string()},
      {"TOOLBOX_OPEN", (root / "opener").string()},
      {"HOME", root.string()}};
  if (test.start == keytable::Start::kOldSystemWarning)
    settings["TOOLBOX_SYSTEM_VERSION"] = "0x1055";
  DesktopResult run = RunDesktop(mDisplay.Name(), mScratch, steps, settings);
  ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;

  std::vector<std::vector<std::string>> dumps;
  // Each "dump" line opens a new group, so a dump that shows nothing still counts as one. Lines
  // before the first are left out.
  for (const std::string& line : run.lines) {
    if (line == "dump") {
      dumps.emplace_back();
    } else if (!dumps.empty()) {
      dumps.back().push_back(line);
    }
  }
  // This must stop the test, as the loop below indexes dumps by the number of looks.
  ASSERT_EQ(dumps.size(), looks.size()) << run.Text();
  for (size_t i = 0; i < looks.size(); ++i) {
    EXPECT_EQ(keytable::Mismatch(looks[i], Read(dumps[i]), root), "")
        << "look " << i + 1 << ": " << keytable::Describe(looks[i]) << "\n"
        << run.Text();
  }
  // The opener is started detached: where the case opens the installer, wait for it.
  bool opened =
      test.opensInstaller ? !WaitForContent(root / "opened").empty() : fs::exists(root / "opened");
  // This holds both ways: a case that should not open the installer fails if the opener has left
  // its file.
  EXPECT_EQ(opened, test.opensInstaller) << run.Text();
}

// The case's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, DesktopKeys, ::testing::ValuesIn(keytable::Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gtk_test
