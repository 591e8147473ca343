// One table of key cases for every front end: what the user types, what the
// front end then shows, and how the run ends. The scripted user in process
// and the desktop on Xvfb run the same script (Script) and read the same
// `look` lines back (LookMismatches); the terminal in tmux types and looks
// in its own way. The toolbox's rules must give the same answers in all.
#pragma once

#include <cctype>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "backends/headless/Script.h"
#include "support/GameBundle.h"
#include "support/Updater.h"

namespace keytable {

namespace fs = std::filesystem;

// What is in front when the user looks.
enum class Front { kWindow, kAlert, kChoose, kMenu };

struct Look {
  Front front = Front::kWindow;
  // A window's or an alert's focused button, by its title; in the choose
  // dialog "list", "path", "cancel" or "choose".
  std::string focus;
  std::string folder;  // the choose dialog's folder, with $APPS and $ROOT
  std::string cursor;  // the name under its cursor
  std::string path;    // the path being typed, with $APPS; empty when none is
  std::string text;    // a part of what an alert says
  std::string menu;    // the open menu's title
};

struct Step {
  enum Kind { kKey, kType, kLook } kind;
  std::string text;  // a key's name (toolbox/KeyPress.h), or what is typed
  Look look;
};

enum class Start { kMainWindow, kOldSystemWarning };

struct Case {
  const char* name;
  Start start;
  std::vector<Step> steps;
  // Every case ends the run; some by choosing the game, which opens the
  // installer package.
  bool opensInstaller;
};

inline void PrintTo(const Case& test, std::ostream* out) {
  *out << test.name;
}

inline Step Key(const char* name) {
  return {Step::kKey, name, {}};
}
inline Step Type(const char* text) {
  return {Step::kType, text, {}};
}
inline Step SeeWindow(const char* focus) {
  Look look;
  look.front = Front::kWindow;
  look.focus = focus;
  return {Step::kLook, "", look};
}
inline Step SeeAlert(const char* text, const char* focus) {
  Look look;
  look.front = Front::kAlert;
  look.text = text;
  look.focus = focus;
  return {Step::kLook, "", look};
}
inline Step SeeChoose(const char* folder, const char* cursor, const char* focus,
                      const char* path = "") {
  Look look;
  look.front = Front::kChoose;
  look.folder = folder;
  look.cursor = cursor;
  look.focus = focus;
  look.path = path;
  return {Step::kLook, "", look};
}
inline Step SeeMenu(const char* title) {
  Look look;
  look.front = Front::kMenu;
  look.menu = title;
  return {Step::kLook, "", look};
}

inline const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // The main window.
      {"FocusStartsOnTheDefaultButton",
       Start::kMainWindow,
       {SeeWindow("Locate Velmara"), Key("Ctrl+q")},
       false},
      {"TabAndTheArrowsMoveTheFocus",
       Start::kMainWindow,
       {Key("Tab"), SeeWindow("Quit"), Key("Tab"), SeeWindow("Locate Velmara"), Key("Right"),
        SeeWindow("Quit"), Key("Left"), SeeWindow("Locate Velmara"), Key("BackTab"),
        SeeWindow("Quit"), Key("Down"), SeeWindow("Locate Velmara"), Key("Up"), SeeWindow("Quit"),
        Key("Return")},
       false},
      {"SpacePressesTheFocusedButton", Start::kMainWindow, {Key("Tab"), Key("Space")}, false},
      {"EscapeAtTheMainWindowDoesNothing",
       Start::kMainWindow,
       {Key("Escape"), SeeWindow("Locate Velmara"), Key("Return"),
        SeeChoose("$APPS", "Games", "list"), Key("Escape"), SeeWindow("Locate Velmara"),
        Key("Ctrl+q")},
       false},
      {"F10OpensTheMenus",
       Start::kMainWindow,
       {Key("F10"), SeeMenu("Update"), Key("Escape"), SeeWindow("Locate Velmara"), Key("Ctrl+q")},
       false},
      {"AltAndAMnemonicOpenThatMenu",
       Start::kMainWindow,
       {Key("Alt+f"), SeeMenu("File"), Key("Escape"), SeeWindow("Locate Velmara"), Key("Ctrl+q")},
       false},
      // A two-button alert without a cancel button.
      {"WarningReturnTakesTheDefault",
       Start::kOldSystemWarning,
       {SeeAlert("10.5.6", "OK"), Key("Return"), SeeWindow("Locate Velmara"), Key("Ctrl+q")},
       false},
      {"WarningTabReachesCancel",
       Start::kOldSystemWarning,
       {Key("Tab"), SeeAlert("10.5.6", "Cancel"), Key("Return")},
       false},
      {"WarningEscapeAnswersCancel", Start::kOldSystemWarning, {Key("Escape")}, false},
      // The choose dialog.
      {"ChooseEnterOpensAFolderBackspaceAndAltUpLeaveIt",
       Start::kMainWindow,
       {Key("Return"), SeeChoose("$APPS", "Games", "list"), Key("Return"),
        SeeChoose("$APPS/Games", "Saves", "list"), Key("Backspace"),
        SeeChoose("$APPS", "Games", "list"), Key("Alt+Up"),
        SeeChoose("$ROOT", "Applications", "list"), Key("Escape"), Key("Ctrl+q")},
       false},
      {"ChooseEnterOnTheGameChoosesIt",
       Start::kMainWindow,
       {Key("Return"), Key("Down"), SeeChoose("$APPS", "Velmara.app", "list"), Key("Return")},
       true},
      {"ChooseTypingANameMovesToIt",
       Start::kMainWindow,
       {Key("Return"), Type("vel"), SeeChoose("$APPS", "Velmara.app", "list"), Key("Return")},
       true},
      {"ChooseButtonChoosesTheSelectedFolder",
       Start::kMainWindow,
       {Key("Return"), Key("Tab"), SeeChoose("$APPS", "Games", "cancel"), Key("Right"),
        SeeChoose("$APPS", "Games", "choose"), Key("Return"), SeeAlert("Error = 5", "OK"),
        Key("Return")},
       false},
      {"ChooseCancelButton",
       Start::kMainWindow,
       {Key("Return"), Key("Tab"), Key("Return"), SeeWindow("Locate Velmara"), Key("Ctrl+q")},
       false},
      {"ChooseArrowsHomeEndAndPages",
       Start::kMainWindow,
       {Key("Return"), Key("End"), SeeChoose("$APPS", "Velmara.app", "list"), Key("Home"),
        SeeChoose("$APPS", "Games", "list"), Key("PageDown"),
        SeeChoose("$APPS", "Velmara.app", "list"), Key("PageUp"),
        SeeChoose("$APPS", "Games", "list"), Key("Escape"), Key("Ctrl+q")},
       false},
      {"ChooseTypedPathGoesToAFolder",
       Start::kMainWindow,
       {Key("Return"), Type("$APPS/Games"), SeeChoose("$APPS", "Games", "path", "$APPS/Games"),
        Key("Return"), SeeChoose("$APPS/Games", "Saves", "list"), Key("Escape"), Key("Ctrl+q")},
       false},
      {"ChooseTildeStartsAPathAtHome",
       Start::kMainWindow,
       {Key("Return"), Type("~/Applications/Games"), Key("Return"),
        SeeChoose("$APPS/Games", "Saves", "list"), Key("Escape"), Key("Ctrl+q")},
       false},
      {"ChooseCtrlLTakesANameInTheFolderShown",
       Start::kMainWindow,
       {Key("Return"), Key("Ctrl+l"), Type("Games"), SeeChoose("$APPS", "Games", "path", "Games"),
        Key("Return"), SeeChoose("$APPS/Games", "Saves", "list"), Key("Escape"), Key("Ctrl+q")},
       false},
      {"ChooseTypedPathIsEditedAtItsCaret",
       Start::kMainWindow,
       {Key("Return"), Type("$APPS/Gmes"), Key("Left"), Key("Left"), Key("Left"), Type("a"),
        SeeChoose("$APPS", "Games", "path", "$APPS/Games"), Key("Return"),
        SeeChoose("$APPS/Games", "Saves", "list"), Key("Escape"), Key("Ctrl+q")},
       false},
      {"ChooseTypedPathChoosesAShownItem",
       Start::kMainWindow,
       {Key("Return"), Type("$APPS/Velmara.app"), Key("Return")},
       true},
      {"ChooseTypedPathToAHiddenItemIsRefused",
       Start::kMainWindow,
       {Key("Return"), Type("$APPS/Read Me.txt"), Key("Return"),
        SeeChoose("$APPS", "Games", "path", "$APPS/Read Me.txt"), Key("Escape"),
        SeeChoose("$APPS", "Games", "list"), Key("Escape"), Key("Ctrl+q")},
       false},
      {"ChooseCtrlHShowsHiddenItems",
       Start::kMainWindow,
       {Key("Return"), Key("Ctrl+h"), Key("Home"), SeeChoose("$APPS", ".hidden", "list"),
        Key("Ctrl+h"), SeeChoose("$APPS", "Games", "list"), Key("Escape"), Key("Ctrl+q")},
       false},
  };
  return cases;
}

// The folder every case starts from: the game in an Applications folder,
// with a plain folder beside it, a file the updater's filter hides and a
// hidden folder. The home folder is `root` too.
inline void MakeFixture(const fs::path& root) {
  fs::path apps = root / "Applications";
  support::MakeGame(apps);
  fs::create_directories(apps / "Games/Saves");
  fs::create_directories(apps / ".hidden");
  support::WriteFile(apps / "Read Me.txt", "notes\n");
}

// A text of the table with $APPS and $ROOT put in.
inline std::string Expand(const std::string& text, const fs::path& root) {
  std::string out = text;
  for (auto [name, value] :
       {std::pair<std::string, std::string>{"$APPS", (root / "Applications").string()},
        {"$ROOT", root.string()}}) {
    for (size_t at; (at = out.find(name)) != std::string::npos;)
      out.replace(at, name.size(), value);
  }
  return out;
}

// The case as the scripted user's steps (the same on every front end that
// takes them), and what each `look` step must see.
inline std::string Script(const Case& test, const fs::path& root, std::vector<Look>* looks) {
  std::string script;
  for (const Step& step : test.steps) {
    if (step.kind == Step::kKey) script += "key " + step.text + "\n";
    if (step.kind == Step::kType) script += "type " + Quoted(Expand(step.text, root)) + "\n";
    if (step.kind == Step::kLook) {
      script += "look\n";
      looks->push_back(step.look);
    }
  }
  return script;
}

// The value after ` name ` in a look line, quoted or one word. The fields
// stand in a fixed order, so the last one of a name is the field itself
// ("focus path path \"...\"").
inline std::string LookField(const std::string& line, const std::string& name) {
  size_t at = line.rfind(" " + name + " ");
  if (at == std::string::npos) return "";
  at += name.size() + 2;
  if (at >= line.size() || line[at] != '"') return line.substr(at, line.find(' ', at) - at);
  size_t end = at + 1;
  while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
  std::string text;
  Unquoted(line.substr(at, end + 1 - at), &text);
  return text;
}

// Why a look line (and the lines written since the last one) do not show
// what the table says, or empty when they do. A menu dropped down is seen
// as the headless front end writes its opening, or as the desktop's look.
inline std::string LookMismatch(const Look& look, const std::string& line,
                                const std::vector<std::string>& since, const fs::path& root) {
  switch (look.front) {
    case Front::kMenu:
      if (line == "look menu " + Quoted(look.menu)) return "";
      for (const std::string& each : since)
        if (each == "menu " + Quoted(look.menu) + " opened") return "";
      return "no menu " + look.menu + " was opened";
    case Front::kWindow:
      if (line.rfind("look window ", 0) != 0) return "no window in front";
      return LookField(line, "focus") == look.focus ? "" : "the focus is elsewhere";
    case Front::kAlert:
      if (line.rfind("look alert ", 0) != 0) return "no alert in front";
      if (line.find(look.text) == std::string::npos) return "the alert says something else";
      return LookField(line, "focus") == look.focus ? "" : "the focus is elsewhere";
    case Front::kChoose:
      if (line.rfind("look choose ", 0) != 0) return "no choose dialog in front";
      if (LookField(line, "folder") != Expand(look.folder, root)) return "another folder";
      if (LookField(line, "cursor") != look.cursor) return "the cursor is elsewhere";
      if (LookField(line, "focus") != look.focus) return "the focus is elsewhere";
      if (LookField(line, "path") != Expand(look.path, root)) return "another path";
      return "";
  }
  return "?";
}

inline std::string Describe(const Look& look);

// Each look line of a run's lines against the table's looks, in order: what
// did not fit, one message a look, and a message when the numbers differ.
inline std::vector<std::string> LookMismatches(const std::vector<Look>& looks,
                                               const std::vector<std::string>& lines,
                                               const fs::path& root) {
  std::vector<std::string> found;
  std::vector<std::string> since;
  size_t seen = 0;
  for (const std::string& line : lines) {
    if (line.rfind("look ", 0) != 0) {
      since.push_back(line);
      continue;
    }
    if (seen < looks.size()) {
      std::string why = LookMismatch(looks[seen], line, since, root);
      if (!why.empty()) {
        std::string message = "look " + std::to_string(seen + 1) + ": " + Describe(looks[seen]);
        message += ": " + why;
        message += " (" + line + ")";
        found.push_back(std::move(message));
      }
    }
    ++seen;
    since.clear();
  }
  if (seen != looks.size())
    found.push_back(std::to_string(seen) + " looks for the table's " +
                    std::to_string(looks.size()));
  return found;
}

// A key of the table as a front end's driver names it: from `names` where it
// is there, else a chord with the driver's Ctrl and Alt prefixes ("C-", "M-").
inline std::string DriverKeyName(const std::string& name,
                                 const std::map<std::string, std::string>& names,
                                 const std::string& control, const std::string& alt) {
  auto found = names.find(name);
  if (found != names.end()) return found->second;
  if (name.rfind("Ctrl+", 0) == 0)
    return control + std::string(1, static_cast<char>(std::tolower(name[5])));
  if (name.rfind("Alt+", 0) == 0) return alt + name.substr(4);
  return name;
}

// What a front end shows, as a runner reads it from its screen or widgets.
struct Seen {
  Front front = Front::kWindow;
  std::string focus = "none", folder, cursor, path, text, menu;
};

// Why what is seen is not what the table says, or empty when it is.
inline std::string Mismatch(const Look& look, const Seen& seen, const fs::path& root) {
  if (seen.front != look.front) return "something else is in front";
  switch (look.front) {
    case Front::kMenu:
      return seen.menu == look.menu ? "" : "another menu is open";
    case Front::kAlert:
      if (seen.text.find(look.text) == std::string::npos) return "the alert says something else";
      [[fallthrough]];
    case Front::kWindow:
      return seen.focus == look.focus ? "" : "the focus is on " + seen.focus;
    case Front::kChoose:
      if (seen.folder != Expand(look.folder, root)) return "in " + seen.folder;
      if (seen.cursor != look.cursor) return "the cursor is on " + seen.cursor;
      if (seen.focus != look.focus) return "the focus is on " + seen.focus;
      if (seen.path != Expand(look.path, root)) return "the path is " + seen.path;
      return "";
  }
  return "?";
}

inline std::string Describe(const Look& look) {
  switch (look.front) {
    case Front::kWindow:
      return "window, focus " + look.focus;
    case Front::kAlert:
      return "alert \"" + look.text + "\", focus " + look.focus;
    case Front::kChoose:
      return "choose dialog in " + look.folder + ", cursor " + look.cursor + ", focus " +
             look.focus + (look.path.empty() ? "" : ", path " + look.path);
    case Front::kMenu:
      return "menu " + look.menu + " open";
  }
  return "?";
}

}  // namespace keytable
