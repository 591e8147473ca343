// The terminal itself: taking it over, giving it back, its colours.
#include "backends/terminal/Screen.h"

#include <curses.h>
#include <langinfo.h>
#include <signal.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "backends/terminal/Keys.h"

namespace {

SCREEN* gScreen = nullptr;
bool gActive = false;
ColourMode gColours = ColourMode::kNone;
bool gUtf8 = false;
std::map<std::pair<int, int>, int> gPairs;

// What the signal handler needs, made ready while the screen starts: the
// terminal's modes as they were and the sequences that undo ours.
struct termios gOriginalModes;
bool gHaveOriginalModes = false;
volatile sig_atomic_t gRestoreArmed = 0;
char gResetSequence[512];
size_t gResetLength = 0;

const int kExitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
const int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// Appends a terminfo string without its padding marks ($<5>), which only a
// real tputs would honour.
void AppendCapability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    if (gResetLength + 1 < sizeof gResetSequence) gResetSequence[gResetLength++] = *p;
  }
}

void AppendText(const char* text) {
  for (const char* p = text; *p != '\0'; ++p)
    if (gResetLength + 1 < sizeof gResetSequence) gResetSequence[gResetLength++] = *p;
}

// Only async-signal-safe calls: write and tcsetattr.
void RestoreFromSignal() {
  if (!gRestoreArmed) return;
  gRestoreArmed = 0;
  ssize_t written = write(STDOUT_FILENO, gResetSequence, gResetLength);
  (void)written;
  if (gHaveOriginalModes) tcsetattr(STDIN_FILENO, TCSANOW, &gOriginalModes);
}

void OnFatalSignal(int signal) {
  RestoreFromSignal();
  // The handler was reset on entry: the signal ends the process as it would
  // have without us, once this handler returns.
  raise(signal);
}

void InstallSignalHandlers() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnFatalSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : kExitSignals) {
    struct sigaction previous;
    sigaction(signal, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) continue;  // as started under nohup
    sigaction(signal, &action, nullptr);
  }
  for (int signal : kCrashSignals) sigaction(signal, &action, nullptr);
}

bool IsTrueColourTerminal() {
  std::string colourTerm = Setting("COLORTERM");
  return colourTerm == "truecolor" || colourTerm == "24bit";
}

bool TerminfoHasDirectColour() {
  return tigetflag(const_cast<char*>("RGB")) > 0 ||
         tigetnum(const_cast<char*>("colors")) >= 0x1000000;
}

// The terminal type to run with: with COLORTERM saying true colour, the
// "-direct" variant of the terminal's entry when it is installed.
std::string ChooseTerminalType() {
  std::string term = Setting("TERM");
  if (!IsTrueColourTerminal()) return term;
  int error = 0;
  if (setupterm(term.c_str(), STDOUT_FILENO, &error) == OK) {
    bool direct = TerminfoHasDirectColour();
    del_curterm(cur_term);
    if (direct) return term;
  }
  std::string base = term;
  size_t suffix = base.find("-256color");
  if (suffix != std::string::npos) base.erase(suffix);
  std::string candidate = base + "-direct";
  if (setupterm(candidate.c_str(), STDOUT_FILENO, &error) == OK) {
    del_curterm(cur_term);
    return candidate;
  }
  return term;
}

void DecideColours() {
  gColours = ColourMode::kNone;
  if (!has_colors() || start_color() != OK) return;
  use_default_colors();
  if (TerminfoHasDirectColour() && COLORS >= 0x1000000)
    gColours = ColourMode::kDirect;
  else if (COLORS >= 256)
    gColours = ColourMode::k256;
  else if (COLORS >= 16)
    gColours = ColourMode::kSixteen;
  else if (COLORS >= 8)
    gColours = ColourMode::kEight;
}

void PrepareResetSequence() {
  gResetLength = 0;
  // Mouse reporting off, in every form ncurses may have asked for.
  if (has_mouse()) AppendText("\033[?1006l\033[?1003l\033[?1002l\033[?1000l");
  AppendCapability("sgr0");
  AppendCapability("op");
  AppendCapability("cnorm");
  AppendCapability("rmkx");
  AppendCapability("rmcup");
}

void StopAtExit() {
  ScreenStop();
}

int Square(int value) {
  return value * value;
}

int Red(uint32_t rgb) {
  return static_cast<int>((rgb >> 16) & 0xff);
}
int Green(uint32_t rgb) {
  return static_cast<int>((rgb >> 8) & 0xff);
}
int Blue(uint32_t rgb) {
  return static_cast<int>(rgb & 0xff);
}

int Distance(uint32_t a, uint32_t b) {
  return Square(Red(a) - Red(b)) + Square(Green(a) - Green(b)) + Square(Blue(a) - Blue(b));
}

// The first sixteen colours as xterm shows them by default.
const uint32_t kBasicPalette[16] = {0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd,
                                    0x00cdcd, 0xe5e5e5, 0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00,
                                    0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff};

int NearestBasic(uint32_t rgb, int count) {
  int best = 0;
  for (int i = 1; i < count; ++i)
    if (Distance(rgb, kBasicPalette[i]) < Distance(rgb, kBasicPalette[best])) best = i;
  return best;
}

// The xterm 256-colour cube and grey ramp.
int Nearest256(uint32_t rgb) {
  static const int kLevels[6] = {0, 95, 135, 175, 215, 255};
  auto level = [](int value) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
      if (std::abs(value - kLevels[i]) < std::abs(value - kLevels[best])) best = i;
    return best;
  };
  int r = level(Red(rgb)), g = level(Green(rgb)), b = level(Blue(rgb));
  uint32_t cube = static_cast<uint32_t>(kLevels[r] << 16 | kLevels[g] << 8 | kLevels[b]);
  int average = (Red(rgb) + Green(rgb) + Blue(rgb)) / 3;
  int grey = std::min(23, std::max(0, (average - 8 + 5) / 10));
  uint32_t greyValue = static_cast<uint32_t>(8 + 10 * grey) * 0x010101u;
  if (Distance(rgb, greyValue) < Distance(rgb, cube)) return 232 + grey;
  return 16 + 36 * r + 6 * g + b;
}

int TerminalColour(uint32_t rgb) {
  switch (gColours) {
    case ColourMode::kDirect:
      // Direct-colour entries take values below 8 as the basic palette.
      return rgb != 0 && rgb < 8 ? 8 : static_cast<int>(rgb);
    case ColourMode::k256:
      return Nearest256(rgb);
    case ColourMode::kSixteen:
      return NearestBasic(rgb, 16);
    case ColourMode::kEight:
      return NearestBasic(rgb, 8);
    case ColourMode::kNone:
      break;
  }
  return -1;
}

}  // namespace

bool TerminalUsable(std::string* why) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    *why =
        "the terminal backend needs standard input and output to be a terminal; start it in "
        "one, or set TOOLBOX_BACKEND=gtk on a desktop";
    return false;
  }
  std::string term = Setting("TERM");
  if (term.empty()) {
    *why =
        "the terminal backend needs TERM to name the terminal; set TERM (to xterm-256color, say)";
    return false;
  }
  int error = 0;
  if (setupterm(term.c_str(), STDOUT_FILENO, &error) != OK) {
    *why = "the terminal type \"" + term +
           "\" is not known here; set TERM to a type that is (toe -a lists them)";
    return false;
  }
  char* move = tigetstr(const_cast<char*>("cup"));
  bool canMove = move != nullptr && move != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  if (!canMove) {
    *why = "the terminal type \"" + term +
           "\" cannot place the cursor; set TERM to the type of this terminal";
    return false;
  }
  return true;
}

bool ScreenStart() {
  if (gActive) return true;
  if (gScreen != nullptr) {
    // Started before and stopped: take the terminal again.
    refresh();
    gActive = true;
    gRestoreArmed = 1;
    return true;
  }
  const char* codeset = nl_langinfo(CODESET);
  gUtf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  gHaveOriginalModes = tcgetattr(STDIN_FILENO, &gOriginalModes) == 0;
  std::string term = ChooseTerminalType();
  gScreen = newterm(term.c_str(), stdout, stdin);
  if (gScreen == nullptr) return false;
  set_term(gScreen);
  DecideColours();
  cbreak();
  noecho();
  nonl();
  // Ctrl-Q and Ctrl-S are keyboard equivalents, not flow control; Ctrl-C still
  // interrupts.
  struct termios modes;
  if (tcgetattr(STDIN_FILENO, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    def_prog_mode();
  }
  keypad(stdscr, TRUE);
  curs_set(0);
  set_escdelay(25);
  mousemask(BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED | BUTTON1_PRESSED | BUTTON1_RELEASED, nullptr);
  mouseinterval(kDoubleClickMilliseconds);
  StartKeyInput();
  PrepareResetSequence();
  InstallSignalHandlers();
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(StopAtExit);
  }
  gActive = true;
  gRestoreArmed = 1;
  return true;
}

bool ScreenActive() {
  return gActive;
}

void ScreenStop() {
  if (!gActive) return;
  gActive = false;
  gRestoreArmed = 0;
  mousemask(0, nullptr);
  endwin();
}

ColourMode ScreenColours() {
  return gColours;
}

bool ScreenUtf8() {
  return gUtf8;
}

int ColourPair(uint32_t foreground, uint32_t background) {
  if (gColours == ColourMode::kNone) return 0;
  int fg = TerminalColour(foreground), bg = TerminalColour(background);
  auto key = std::make_pair(fg, bg);
  auto found = gPairs.find(key);
  if (found != gPairs.end()) return found->second;
  int pair = static_cast<int>(gPairs.size()) + 1;
  if (pair >= COLOR_PAIRS || init_extended_pair(pair, fg, bg) != OK) return 0;
  gPairs.emplace(key, pair);
  return pair;
}
