// The built Update.app with the terminal front end in a real terminal
// (tmux): starting it in the pane's shell as a user would, waiting for it to
// draw and to wait for keys, and reading what it left behind.
#pragma once

#include <gtest/gtest.h>
#include <wchar.h>

#include <chrono>
#include <clocale>
#include <cstring>
#include <set>
#include <sstream>
#include <thread>

#include "terminal/TmuxSession.h"

namespace terminal_test {

inline const std::string kExecutable = std::string(UPDATE_BUNDLE) + "/Contents/MacOS/Update";

// Columns a UTF-8 line takes on the screen.
inline int DisplayWidth(const std::string& line) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::vector<wchar_t> wide(line.size() + 1);
  size_t count = mbstowcs(wide.data(), line.c_str(), wide.size());
  if (count == static_cast<size_t>(-1)) return -1;
  return wcswidth(wide.data(), count);
}

inline std::set<std::string> Words(const std::string& text) {
  std::set<std::string> words;
  std::string word;
  for (char c : text + " ") {
    if (c == ' ' || c == '\n' || c == ';' || c == '\t') {
      if (!word.empty()) words.insert(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

class TerminalFrontEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(fs::exists(std::string(UPDATE_BUNDLE) + "/Contents/PlugIns/libterminalbackend.so"));
    ASSERT_TRUE(mSession.Start());
    // The opener records what it is asked to open.
    WriteFile(Scratch() / "opener",
              "#!/bin/sh\nprintf '%s' \"$1\" > '" + (Scratch() / "opened").string() + "'\n");
    fs::permissions(Scratch() / "opener", fs::perms::owner_all);
    fs::create_directories(Scratch() / "Applications");
  }

  fs::path Scratch() const { return mSession.Scratch(); }

  // A game bundle the updater can be pointed at.
  void MakeGame() {
    fs::path app = Scratch() / "Applications/Velmara.app";
    WriteFile(app / "Contents/Info.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
              "<key>CFBundlePackageType</key><string>APPL</string>\n"
              "<key>CFBundleSignature</key><string>Vlmr</string>\n"
              "<key>CFBundleVersion</key><string>1.0.5</string>\n"
              "<key>CFBundleExecutable</key><string>Velmara</string>\n"
              "</dict></plist>\n");
    fs::create_directories(app / "Contents/MacOS");
    WriteFile(app / "Contents/Resources/GameData/world.dat", "level 1\n");
  }

  // Types the command that runs the updater in the pane's shell; when it ends
  // its status and the terminal's modes are written down. Each time the
  // updater starts to wait for a key it adds a line to the file "ready".
  void Launch(const std::string& environment = "") {
    // The list runs in a subshell that survives the updater's Ctrl-C (a
    // handler, unlike an ignored signal, is not passed on to the updater).
    std::string command =
        "(trap : INT; env -u DISPLAY -u WAYLAND_DISPLAY TOOLBOX_BACKEND=terminal LANG=C.UTF-8 "
        "TOOLBOX_OPEN=" +
        Quote((Scratch() / "opener").string()) +
        " TOOLBOX_APPLICATIONS=" + Quote((Scratch() / "Applications").string()) + " " +
        kReadySetting + " " + environment + " sh -c 'echo $$ > pid; exec \"$0\"' " +
        Quote(kExecutable) + ReadyRedirect(Scratch() / "ready") +
        "; echo $? > status; stty -a > modes; echo > finished)";
    mSession.SendText(command);
    mSession.SendKeys("Enter");
  }

  bool WaitForEnd() { return mSession.WaitForFile(Scratch() / "finished"); }
  int ExitStatus() { return std::stoi(ReadFile(Scratch() / "status")); }
  pid_t UpdaterPid() {
    EXPECT_TRUE(mSession.WaitForFile(Scratch() / "pid"));
    return static_cast<pid_t>(std::stol(ReadFile(Scratch() / "pid")));
  }

  // After the end: the modes are the shell's again and the shell has the screen.
  void ExpectTerminalGivenBack() {
    std::set<std::string> modes = Words(ReadFile(Scratch() / "modes"));
    for (const char* mode : {"echo", "icanon", "isig", "ixon", "icrnl", "opost"}) {
      EXPECT_TRUE(modes.count(mode)) << mode << " is off after the updater ended";
    }
    EXPECT_TRUE(mSession.WaitForScreen([](const std::string& screen) {
      std::string trimmed = screen.substr(0, screen.find_last_not_of(" \n") + 1);
      return trimmed.size() >= std::strlen(kPrompt) &&
             trimmed.compare(trimmed.size() - std::strlen(kPrompt), std::string::npos, kPrompt) ==
                 0 &&
             screen.find("Locate Velmara") == std::string::npos;
    })) << mSession.Screen();
  }

  void WaitForMainWindow() {
    ASSERT_TRUE(mSession.WaitForText("[[ Locate Velmara ]]")) << mSession.Screen();
    WaitUntilReadingKeys();
  }

  // The screen is drawn just before the updater reads a key; a key sent in
  // between, while the machine is busy, may meet the terminal still being set
  // up. Waits until the updater has started to wait for a key once more
  // since the last call.
  void WaitUntilReadingKeys() {
    size_t count = 0;
    ASSERT_TRUE(WaitUntil([&] {
      count = ReadyCount(Scratch() / "ready");
      return count > mReadySeen;
    })) << "the updater never waited for a key\n"
        << mSession.Screen();
    mReadySeen = count;
  }

  TmuxSession mSession;
  size_t mReadySeen = 0;
};

// A click as an xterm-style terminal reports it: a press and a release at a
// cell, 1-based, each coordinate offset by 32.
inline void Click(const TmuxSession& session, int row, int col) {
  char hex[128];
  std::snprintf(hex, sizeof hex, "1b 5b 4d 20 %02x %02x 1b 5b 4d 23 %02x %02x", col + 33, row + 33,
                col + 33, row + 33);
  session.Tmux("send-keys -t main -H " + std::string(hex));
}

// The same click as xterm's descriptions ask for it (SGR): "ESC [ < 0 ; col ;
// row M" for the press and "... m" for the release, 1-based.
inline void SgrClick(const TmuxSession& session, int row, int col) {
  std::string report = ";" + std::to_string(col + 1) + ";" + std::to_string(row + 1);
  const std::string sequence = "\033[<0" + report + "M\033[<0" + report + "m";
  std::string hex;
  for (char c : sequence) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%02x ", static_cast<unsigned char>(c));
    hex += byte;
  }
  session.Tmux("send-keys -t main -H " + hex);
}

// Where a text starts on the screen, in cells; row -1 when it is not there.
inline std::pair<int, int> Locate(const TmuxSession& session, const std::string& text) {
  std::vector<std::string> lines = session.ScreenLines();
  for (size_t row = 0; row < lines.size(); ++row) {
    size_t at = lines[row].find(text);
    if (at != std::string::npos)
      return {static_cast<int>(row), DisplayWidth(lines[row].substr(0, at))};
  }
  return {-1, -1};
}

}  // namespace terminal_test
