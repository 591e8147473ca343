// The terminal itself: taking it over, giving it back, its colours.
#include "backends/terminal/Screen.h"

#include <curses.h>
#include <langinfo.h>
#include <signal.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "backends/terminal/Keys.h"
#include "launch/TerminalHandOver.h"

std::string Unpadded(const char* text) {
  std::string plain;
  if (text == nullptr) return plain;
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    plain += *p;
  }
  return plain;
}

namespace {

SCREEN* gScreen = nullptr;

bool gActive = false;
ColourMode gColours = ColourMode::kNone;
bool gUtf8 = false;
// The pairs made so far, by their two colours (foreground in the high half).
std::unordered_map<uint64_t, int> gPairs;
std::vector<std::pair<int, int>> gPairColours;  // by pair number
bool gPairsRefused = false;
unsigned gPairGeneration = 0;

// What the signal handler needs, made ready while the screen starts: the
// terminal's modes as they were and the sequences that undo ours.
struct termios gOriginalModes;
bool gHaveOriginalModes = false;
volatile sig_atomic_t gRestoreArmed = 0;
char gResetSequence[512];
size_t gResetLength = 0;

// Pairs enough for the pictures of a screen or two.
constexpr int kReservedPairs = 511;

const int kExitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
const int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

void AppendText(const char* text) {
  for (const char* p = text; *p != '\0'; ++p)
    if (gResetLength + 1 < sizeof gResetSequence) gResetSequence[gResetLength++] = *p;
}

void AppendCapability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
  AppendText(Unpadded(value).c_str());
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

// With COLORTERM saying true colour, the "-direct" variant of the
// terminal's entry ("xterm-256color" gives "xterm-direct"); else nothing.
std::string DirectVariant(const std::string& term) {
  if (!IsTrueColourTerminal() || term.find("-direct") != std::string::npos) return std::string();
  std::string base = term;
  size_t suffix = base.find("-256color");
  if (suffix != std::string::npos) base.erase(suffix);
  return base + "-direct";
}

// A screen that cannot be used is taken down, and the terminal's modes put
// back as newterm found them.
void GiveUp() {
  if (gScreen != nullptr) {
    delscreen(gScreen);
    gScreen = nullptr;
  }
  if (gHaveOriginalModes) tcsetattr(STDIN_FILENO, TCSANOW, &gOriginalModes);
}

void DecideColours() {
  gColours = ColourMode::kNone;
  // Any NO_COLOR but an empty one asks for no colour at all.
  if (!Setting("NO_COLOR").empty()) return;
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
  // ncurses keeps its pairs in a table that doubles as pairs are made,
  // copying and re-indexing every pair each time: the table is made the size
  // of a picture's pairs at once, by making its last pair first (it is made
  // again when its turn comes).
  if (gColours != ColourMode::kNone && COLOR_PAIRS > kReservedPairs)
    init_extended_pair(kReservedPairs, -1, -1);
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

}  // namespace

bool ScreenOpen(std::string* why) {
  if (gScreen != nullptr) return true;
  // A program that opened this one may still have the terminal: its modes
  // are not to be taken for the terminal's own, nor its screen touched.
  WaitForTerminalHandOver();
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
  const char* codeset = nl_langinfo(CODESET);
  gUtf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  gHaveOriginalModes = tcgetattr(STDIN_FILENO, &gOriginalModes) == 0;
  // The terminal's entry is read once, by newterm: with COLORTERM saying
  // true colour, the entry's "-direct" variant is tried first.
  std::string direct = DirectVariant(term);
  if (!direct.empty()) gScreen = newterm(direct.c_str(), stdout, stdin);
  if (gScreen == nullptr) gScreen = newterm(term.c_str(), stdout, stdin);
  if (gScreen == nullptr) {
    GiveUp();
    *why = "the terminal type \"" + term +
           "\" is not known here; set TERM to a type that is (toe -a lists them)";
    return false;
  }
  set_term(gScreen);
  char* move = tigetstr(const_cast<char*>("cup"));
  if (move == nullptr || move == reinterpret_cast<char*>(-1)) {
    GiveUp();
    *why = "the terminal type \"" + term +
           "\" cannot place the cursor; set TERM to the type of this terminal";
    return false;
  }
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
  std::atexit(StopAtExit);
  gActive = true;
  gRestoreArmed = 1;
  return true;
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

int ColourPair(int foreground, int background) {
  if (gColours == ColourMode::kNone) return 0;
  uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(foreground)) << 32 |
                 static_cast<uint32_t>(background);
  auto found = gPairs.find(key);
  if (found != gPairs.end()) return found->second;
  int pair = static_cast<int>(gPairs.size()) + 1;
  if (pair >= COLOR_PAIRS || init_extended_pair(pair, foreground, background) != OK) {
    gPairsRefused = true;
    return 0;
  }
  gPairs.emplace(key, pair);
  if (gPairColours.size() <= static_cast<size_t>(pair))
    gPairColours.resize(static_cast<size_t>(pair) + 1);
  gPairColours[static_cast<size_t>(pair)] = {foreground, background};
  return pair;
}

bool PairColours(int pair, int* foreground, int* background) {
  if (pair <= 0 || static_cast<size_t>(pair) >= gPairColours.size()) return false;
  *foreground = gPairColours[static_cast<size_t>(pair)].first;
  *background = gPairColours[static_cast<size_t>(pair)].second;
  return true;
}

void ScreenBeginFrame() {
  // Pairs run out only when many pictures have been drawn at many sizes:
  // the next frame starts the table again.
  if (!gPairsRefused) return;
  gPairsRefused = false;
  gPairs.clear();
  gPairColours.clear();
  reset_color_pairs();
  ++gPairGeneration;
}

unsigned ColourPairGeneration() {
  return gPairGeneration;
}
