// The table of key cases in a real terminal: the built updater in tmux, the
// keys sent as a user types them, and what it shows read from the screen
// with its attributes (the focus and the cursor are drawn in reverse).
#include <gtest/gtest.h>

#include <map>

#include "support/KeyTable.h"
#include "support/WorldProcesses.h"
#include "terminal/ScreenRuns.h"
#include "terminal/TmuxSession.h"

namespace terminal_test {
namespace {

using namespace keytable;

const std::string kUpdater = std::string(UPDATE_BUNDLE) + "/Contents/MacOS/Update";

// tmux's names for the toolbox's keys.
std::string TmuxKey(const std::string& name) {
  static const std::map<std::string, std::string> kNames = {
      {"Return", "Enter"},   {"BackTab", "BTab"},     {"PageUp", "PPage"},
      {"PageDown", "NPage"}, {"Backspace", "BSpace"}, {"Alt+Up", "M-Up"}};
  return keytable::DriverKeyName(name, kNames, "C-", "M-");
}

bool IsButton(const std::string& text) {
  std::string trimmed = Trim(text);
  return trimmed.size() > 2 && trimmed.front() == '[' && trimmed.back() == ']';
}

std::string ButtonTitle(const std::string& text) {
  std::string title = Trim(text);
  while (!title.empty() && (title.front() == '[' || title.front() == ' ')) title.erase(0, 1);
  while (!title.empty() && (title.back() == ']' || title.back() == ' ')) title.pop_back();
  return title;
}

// What the screen shows, as the table looks at it.

// The text of a line after `label`, up to the box's edge.
std::string After(const std::string& plain, const std::string& label) {
  size_t at = plain.find(label);
  if (at == std::string::npos) return "";
  std::string rest = plain.substr(at + label.size());
  size_t edge = rest.find("\u2502");
  return Trim(rest.substr(0, edge));
}

Seen Read(const std::string& escaped) {
  Seen seen;
  std::vector<std::vector<StyledRun>> lines;
  std::vector<std::string> plain;
  std::istringstream input(escaped);
  for (std::string line; std::getline(input, line);) {
    lines.push_back(StyledRuns(line));
    std::string text;
    for (const StyledRun& run : lines.back()) text += run.text;
    plain.push_back(text);
    seen.text += text + "\n";
  }
  // An open menu's title stands out of the reversed menu bar.
  if (!lines.empty()) {
    for (const StyledRun& run : lines[0]) {
      if (!run.reverse && !Trim(run.text).empty()) {
        seen.front = Front::kMenu;
        seen.menu = Trim(run.text);
        return seen;
      }
    }
  }
  bool choose = false, alert = false;
  for (const std::string& line : plain) {
    choose = choose || line.find("[[ Choose ]]") != std::string::npos;
    alert = alert || line.find("[i] ") != std::string::npos ||
            line.find("[X] ") != std::string::npos || line.find("[!] ") != std::string::npos;
  }
  seen.front = choose ? Front::kChoose : alert ? Front::kAlert : Front::kWindow;
  for (size_t row = 1; row < lines.size(); ++row) {
    if (choose) {
      if (plain[row].find("Folder: ") != std::string::npos)
        seen.folder = After(plain[row], "Folder: ");
      // The path being typed, with its caret drawn reversed on the
      // character it stands before, or after the end.
      if (plain[row].find("Go to: ") != std::string::npos) {
        std::string field;
        bool past = false;
        for (const StyledRun& run : lines[row]) {
          if (past && run.reverse) seen.focus = "path";
          field += run.text;
          past = field.find("Go to: ") != std::string::npos;
        }
        seen.path = After(field, "Go to: ");
        continue;
      }
    }
    for (const StyledRun& run : lines[row]) {
      if (!run.reverse && !run.underline) continue;
      if (Trim(run.text).empty()) continue;
      if (IsButton(run.text)) {
        if (!run.reverse) continue;
        std::string title = ButtonTitle(run.text);
        seen.focus = choose ? (title == "Cancel" ? "cancel" : "choose") : title;
        continue;
      }
      if (choose) {
        std::string name = Trim(run.text);
        if (!name.empty() && name.back() == '/') name.pop_back();
        seen.cursor = name;
        if (run.reverse) seen.focus = "list";
      }
    }
  }
  return seen;
}

class TerminalKeys : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(mSession.Start());
    keytable::MakeFixture(mSession.Scratch());
    WriteFile(Root() / "opener",
              "#!/bin/sh\nprintf '%s' \"$1\" > '" + (Root() / "opened").string() + "'\n");
    fs::permissions(Root() / "opener", fs::perms::owner_all);
  }

  const fs::path& Root() const { return mSession.Scratch(); }

  void Launch(bool oldSystem) {
    std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY TOOLBOX_BACKEND=terminal LANG=C.UTF-8 "
        "TERM=tmux-256color HOME=" +
        Quote(Root().string()) + " TOOLBOX_OPEN=" + Quote((Root() / "opener").string()) +
        " TOOLBOX_APPLICATIONS=" + Quote((Root() / "Applications").string()) +
        (oldSystem ? " TOOLBOX_SYSTEM_VERSION=0x1055" : "") + " " + kReadySetting +
        " sh -c 'echo $$ > pid; exec \"$0\"' " + Quote(kUpdater) + ReadyRedirect(Root() / "ready") +
        "; echo $? > status; echo > finished";
    mSession.SendText(command);
    mSession.SendKeys("Enter");
    ASSERT_TRUE(mSession.WaitForFile(Root() / "pid"));
  }

  bool Ended() const { return fs::exists(Root() / "finished"); }

  size_t Waits() const { return ReadyCount(Root() / "ready"); }

  // Waits until the updater has started to wait for a key `count` more times
  // than `before` (once for each key it took), or has ended.
  void WaitForWaits(size_t before, size_t count) {
    WaitUntil([&] { return Ended() || Waits() >= before + count; });
  }

  void Send(const Step& step) {
    size_t before = Waits();
    if (step.kind == Step::kKey) {
      mSession.SendKeys(TmuxKey(step.text));
      WaitForWaits(before, 1);
    } else {
      std::string text = keytable::Expand(step.text, Root());
      mSession.SendText(text);
      WaitForWaits(before, Characters(text));
    }
  }

  // Typed text comes as one key for each character.
  static size_t Characters(const std::string& text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
  }

  TmuxSession mSession;
};

TEST_P(TerminalKeys, KeysGiveWhatTheTableSays) {
  const Case& test = GetParam();
  Launch(test.start == keytable::Start::kOldSystemWarning);
  // The first screen, drawn before the updater reads its first key.
  ASSERT_TRUE(mSession.WaitForScreen([](const std::string& screen) {
    return screen.find("[ Quit ]") != std::string::npos ||
           screen.find("[ Cancel ]") != std::string::npos;
  })) << mSession.Screen();
  WaitForWaits(0, 1);
  int looked = 0;
  for (const Step& step : test.steps) {
    ASSERT_FALSE(Ended()) << "the updater ended before " << step.text << "\n" << mSession.Screen();
    if (step.kind != Step::kLook) {
      Send(step);
      continue;
    }
    ++looked;
    // The screen is drawn before each read; tmux shows it a moment later.
    std::string mismatch;
    WaitUntil(
        [&] {
          mismatch = keytable::Mismatch(step.look,
                                        Read(mSession.Tmux("capture-pane -p -e -t main")), Root());
          return mismatch.empty();
        },
        std::chrono::seconds(5));
    EXPECT_EQ(mismatch, "") << "look " << looked << ": " << keytable::Describe(step.look) << "\n"
                            << mSession.Screen();
  }
  ASSERT_TRUE(mSession.WaitForFile(Root() / "finished")) << mSession.Screen();
  EXPECT_EQ(ReadFile(Root() / "status"), "0\n");
  // The opener may outlive the updater: whether it opened the installer is
  // known once neither runs, nor anything the updater started.
  fs::path opener = Root() / "opener";
  ASSERT_TRUE(support::WaitUntilNoneRuns({kUpdater, opener.string()})) << mSession.Screen();
  EXPECT_EQ(!ReadFile(Root() / "opened").empty(), test.opensInstaller) << mSession.Screen();
}

INSTANTIATE_TEST_SUITE_P(Table, TerminalKeys, ::testing::ValuesIn(keytable::Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace terminal_test
