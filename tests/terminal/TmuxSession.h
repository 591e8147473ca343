// A shell in a tmux session on a private server, for driving the updater in
// a real terminal: keys go in with send-keys, the screen comes out with
// capture-pane, and every wait polls against a deadline. The server and all
// it starts run in the test's private world (support/Launcher.h).
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/Launcher.h"
#include "support/Waiting.h"

namespace terminal_test {

namespace fs = std::filesystem;

inline std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// Runs a shell command; answers its standard output, and its exit status in
// `status` when asked.
inline std::string Run(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) {
    if (status != nullptr) *status = -1;
    return output;
  }
  char buffer[4096];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
  int result = pclose(pipe);
  if (status != nullptr) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

// The private server is ours alone, also when the tests run inside tmux.
inline const char* kTmux = "env -u TMUX tmux";

inline bool TmuxInstalled() {
  int status = 0;
  Run(std::string(kTmux) + " -V", &status);
  return status == 0;
}

using support::WaitUntil;

inline constexpr const char* kPrompt = "shell$";

// The updater is started in a pane with the setting kReadySetting and its
// descriptor 3 appended to a file (ReadyRedirect): each time it starts to
// wait for a key, the file gets a line. Tests wait for those lines, never for
// time.
inline constexpr const char* kReadySetting = "TOOLBOX_READY_FD=3";
inline std::string ReadyRedirect(const fs::path& file) {
  return " 3>>" + Quote(file.string());
}
inline size_t ReadyCount(const fs::path& file) {
  std::string text = ReadFile(file);
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

class TmuxSession {
 public:
  TmuxSession() {
    static std::atomic<int> counter{0};
    mSocket = "update-terminal-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    char pattern[] = "/tmp/update-terminal-XXXXXX";
    mScratch = mkdtemp(pattern);
  }
  ~TmuxSession() {
    Tmux("kill-server");
    std::error_code ignored;
    // The server leaves its socket file behind.
    if (!mSocketPath.empty()) fs::remove(mSocketPath, ignored);
    fs::remove_all(mScratch, ignored);
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  const fs::path& Scratch() const { return mScratch; }

  std::string Tmux(const std::string& arguments, int* status = nullptr) const {
    return Run(std::string(kTmux) + " -L " + Quote(mSocket) + " " + arguments, status);
  }

  // Starts the server with a plain shell, without line editing so that the
  // terminal's modes stay as the last program left them, and waits for it.
  bool Start(int width = 100, int height = 40) {
    if (!support::WhyNoPrivateWorld().empty()) return false;
    int status = 0;
    Tmux("-f /dev/null new-session -d -x " + std::to_string(width) + " -y " +
             std::to_string(height) + " -s main " +
             Quote("cd " + Quote(mScratch.string()) + " && PS1='" + kPrompt + " ' exec /bin/sh"),
         &status);
    if (status != 0) return false;
    std::string path = Tmux("display-message -p '#{socket_path}'");
    mSocketPath = path.substr(0, path.find('\n'));
    return WaitForScreen(
        [](const std::string& screen) { return screen.find(kPrompt) != std::string::npos; });
  }

  void SendKeys(const std::string& keys) const { Tmux("send-keys -t main " + keys); }
  void SendText(const std::string& text) const { Tmux("send-keys -t main -l " + Quote(text)); }

  std::string Screen() const { return Tmux("capture-pane -p -t main"); }
  std::vector<std::string> ScreenLines() const {
    std::vector<std::string> lines;
    std::istringstream text(Screen());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

  bool WaitForScreen(const std::function<bool(const std::string&)>& ready) const {
    return WaitUntil([&] { return ready(Screen()); });
  }
  bool WaitForText(const std::string& text) const {
    return WaitForScreen(
        [&](const std::string& screen) { return screen.find(text) != std::string::npos; });
  }
  bool WaitForFile(const fs::path& path) const {
    return WaitUntil([&] { return fs::exists(path) && !ReadFile(path).empty(); });
  }

 private:
  std::string mSocket;
  std::string mSocketPath;
  fs::path mScratch;
};

}  // namespace terminal_test
