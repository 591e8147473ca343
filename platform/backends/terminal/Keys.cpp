// Reading the terminal, and decoding what it sends into the toolbox's keys.
#include "backends/terminal/Keys.h"

#include <errno.h>
#include <poll.h>
#include <term.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <deque>

#include "toolbox/Readiness.h"

namespace {

// The terminal went away when its line hung up or its modes cannot be read.
bool TerminalGone() {
  struct termios modes;
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return true;
  struct pollfd watch {
    STDIN_FILENO, POLLIN, 0
  };
  if (poll(&watch, 1, 0) > 0 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL))) return true;
  return false;
}

bool DecodeFunction(const CursesRead& read, KeyPress* out) {
  switch (read.code) {
    case KEY_UP:
      *out = NamedKey(KeyCode::kUp);
      return true;
    case KEY_DOWN:
      *out = NamedKey(KeyCode::kDown);
      return true;
    case KEY_LEFT:
      *out = NamedKey(KeyCode::kLeft);
      return true;
    case KEY_RIGHT:
      *out = NamedKey(KeyCode::kRight);
      return true;
    case KEY_HOME:
      *out = NamedKey(KeyCode::kHome);
      return true;
    case KEY_END:
      *out = NamedKey(KeyCode::kEnd);
      return true;
    case KEY_PPAGE:
      *out = NamedKey(KeyCode::kPageUp);
      return true;
    case KEY_NPAGE:
      *out = NamedKey(KeyCode::kPageDown);
      return true;
    case KEY_BACKSPACE:
      *out = NamedKey(KeyCode::kBackspace);
      return true;
    case KEY_DC:
      *out = NamedKey(KeyCode::kDelete);
      return true;
    case KEY_ENTER:
      *out = NamedKey(KeyCode::kReturn);
      return true;
    case KEY_BTAB:
      *out = NamedKey(KeyCode::kBackTab);
      return true;
    default:
      break;
  }
  if (read.code >= static_cast<wint_t>(KEY_F(1)) && read.code <= static_cast<wint_t>(KEY_F(12))) {
    *out = FunctionKey(static_cast<int>(read.code - KEY_F0));
    return true;
  }
  // Keys with modifiers, as terminfo names them: kUP3 is Alt+Up, kUP5
  // Ctrl+Up, kUP7 Ctrl+Alt+Up (4 and 6 add Shift, which is left out).
  static const struct {
    const char* stem;
    KeyCode code;
  } kModified[] = {
      {"kUP", KeyCode::kUp},      {"kDN", KeyCode::kDown},      {"kLFT", KeyCode::kLeft},
      {"kRIT", KeyCode::kRight},  {"kHOM", KeyCode::kHome},     {"kEND", KeyCode::kEnd},
      {"kPRV", KeyCode::kPageUp}, {"kNXT", KeyCode::kPageDown}, {"kDC", KeyCode::kDelete}};
  for (const auto& each : kModified) {
    size_t length = std::strlen(each.stem);
    if (read.name.size() != length + 1 || read.name.compare(0, length, each.stem) != 0) continue;
    char level = read.name[length];
    if (level < '3' || level > '8') return false;
    int bits = level - '1';  // 2 Alt, 3 Shift+Alt, 4 Ctrl, 5 Shift+Ctrl, 6 Ctrl+Alt, 7 all
    *out = NamedKey(each.code);
    out->alt = (bits & 2) != 0;
    out->control = (bits & 4) != 0;
    return true;
  }
  return false;
}

bool DecodeCharacter(wint_t code, bool controlHIsBackspace, KeyPress* out) {
  switch (code) {
    case L'\r':
    case L'\n':
      *out = NamedKey(KeyCode::kReturn);
      return true;
    case L'\t':
      *out = NamedKey(KeyCode::kTab);
      return true;
    case 27:
      *out = NamedKey(KeyCode::kEscape);
      return true;
    case 127:
      *out = NamedKey(KeyCode::kBackspace);
      return true;
    default:
      break;
  }
  if (code == 8 && controlHIsBackspace) {
    *out = NamedKey(KeyCode::kBackspace);
    return true;
  }
  if (code >= 1 && code <= 26) {
    *out = CharacterKey(U'a' + (code - 1));
    out->control = true;
    return true;
  }
  if (code < 32 || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return false;
  *out = CharacterKey(static_cast<char32_t>(code));
  return true;
}

bool DecodeOne(const CursesRead& read, bool controlHIsBackspace, KeyPress* out) {
  return read.function ? DecodeFunction(read, out)
                       : DecodeCharacter(read.code, controlHIsBackspace, out);
}

}  // namespace

size_t DecodeKey(const CursesRead* reads, size_t count, bool controlHIsBackspace, KeyPress* out) {
  if (count == 0) return 0;
  bool escape = !reads[0].function && reads[0].code == 27;
  // Only a character that types something, or a function key, makes a chord
  // with Escape: Escape and then Tab, Return or another Escape typed at once
  // stay two keys.
  bool chords = count >= 2 && (reads[1].function || reads[1].code >= 32);
  if (escape && chords) {
    KeyPress next;
    if (DecodeOne(reads[1], controlHIsBackspace, &next) && next.code != KeyCode::kBackspace) {
      if (next.code == KeyCode::kCharacter && next.character >= U'A' && next.character <= U'Z')
        next.character = next.character - U'A' + U'a';
      next.alt = true;
      *out = next;
      return 2;
    }
  }
  return DecodeOne(reads[0], controlHIsBackspace, out) ? 1 : 0;
}

namespace {

// Whether the terminal's Backspace key sends ^H, so that ^H is no Ctrl+H.
bool ControlHIsBackspace() {
  const char* backspace = tigetstr(const_cast<char*>("kbs"));
  return backspace != nullptr && backspace != reinterpret_cast<char*>(-1) &&
         std::strcmp(backspace, "\b") == 0;
}

// One read; false when nothing came (a read that waits no longer than
// `wait` milliseconds, -1 for as long as it takes).
bool ReadOnce(CursesRead* read, int wait, int* failures) {
  timeout(wait);
  for (;;) {
    wint_t code = 0;
    errno = 0;
    int result = get_wch(&code);
    if (result == ERR) {
      if (wait >= 0) return false;
      if (errno == EINTR) continue;
      // A blocking read that fails again and again: nothing more will come.
      if (TerminalGone() || ++*failures > 100) return false;
      continue;
    }
    *failures = 0;
    read->function = result == KEY_CODE_YES;
    read->code = code;
    read->name.clear();
    if (read->function && code > KEY_MAX) {
      const char* name = keyname(static_cast<int>(code));
      if (name != nullptr) read->name = name;
    }
    return true;
  }
}

std::deque<CursesRead> gPending;

// A read put back first, else one from ncurses within `wait` milliseconds.
bool NextRead(CursesRead* read, int wait, int* failures) {
  if (!gPending.empty()) {
    *read = gPending.front();
    gPending.pop_front();
    return true;
  }
  return ReadOnce(read, wait, failures);
}

// The start of an SGR mouse report, "ESC [ < button ; column ; row M" for a
// press and "... m" for a release, which xterm's terminal descriptions ask
// for. ncurses' own reader of such reports overruns its buffers on a report
// of too many fields, which any program or paste can type; StartKeyInput
// takes the start out of ncurses' keys, so a report arrives as characters.
const char kSgrMouse[] = "\033[<";
bool gSgrMouse = false;

bool IsCharacter(const CursesRead& read, wint_t code) {
  return !read.function && read.code == code;
}

long Milliseconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// A left press is a click; a second one on the same cell soon after is a
// double click.
void Press(int row, int col, KeyInput* input) {
  static long sLastTime = -1;
  static int sLastRow = -1, sLastCol = -1;
  long now = Milliseconds();
  input->kind = KeyInput::kMouse;
  input->row = row;
  input->col = col;
  input->doubleClick = sLastTime >= 0 && now - sLastTime <= kDoubleClickMilliseconds &&
                       row == sLastRow && col == sLastCol;
  sLastTime = input->doubleClick ? -1 : now;
  sLastRow = row;
  sLastCol = col;
}

// After an Escape: true when "[<" followed, and the rest of the report was
// read (`input` a click, or left kGone for a release, another button, motion
// or a report that breaks off). False, with what was read put back, when it
// is no report. ncurses has read "[<" already when it answers a lone Escape
// (it looked for a longer key), so those two are not waited for; each byte
// after them is, no longer than the escape delay. A report has three numbers
// of at most five digits, and whatever breaks one off is put back.
bool ReadSgrMouse(KeyInput* input, int* failures) {
  int wait = get_escdelay();
  CursesRead open, angle;
  if (!NextRead(&open, 0, failures)) return false;
  if (!IsCharacter(open, L'[') || !NextRead(&angle, 0, failures)) {
    gPending.push_front(open);
    return false;
  }
  if (!IsCharacter(angle, L'<')) {
    gPending.push_front(angle);
    gPending.push_front(open);
    return false;
  }
  long numbers[3] = {0, 0, 0};
  int count = 0, digits = 0;
  CursesRead read;
  for (;;) {
    if (!NextRead(&read, wait, failures)) return true;
    wint_t c = read.function ? 0 : read.code;
    if (c >= L'0' && c <= L'9' && digits < 5) {
      numbers[count] = numbers[count] * 10 + static_cast<long>(c - L'0');
      ++digits;
    } else if (c == L';' && digits > 0 && count < 2) {
      ++count;
      digits = 0;
    } else if ((c == L'M' || c == L'm') && digits > 0 && count == 2) {
      break;
    } else {
      gPending.push_front(read);
      return true;
    }
  }
  // Shift, Alt and Ctrl may be held; motion, the wheel and other buttons are
  // not clicks, nor is a release.
  long button = numbers[0] & ~(4L | 8L | 16L);
  if (read.code == L'M' && button == 0 && numbers[1] >= 1 && numbers[2] >= 1)
    Press(static_cast<int>(numbers[2] - 1), static_cast<int>(numbers[1] - 1), input);
  return true;
}

}  // namespace

void StartKeyInput() {
  const char* mouse = tigetstr(const_cast<char*>("kmous"));
  gSgrMouse = mouse != nullptr && mouse != reinterpret_cast<char*>(-1) &&
              std::strcmp(mouse, kSgrMouse) == 0 && define_key(kSgrMouse, 0) == OK;
}

KeyInput ReadInput(bool wait) {
  if (wait) ReportWaitingForInput();
  int failures = 0;
  for (;;) {
    KeyInput input;
    CursesRead read;
    if (!gPending.empty()) {
      read = gPending.front();
      gPending.pop_front();
    } else if (!ReadOnce(&read, wait ? -1 : 0, &failures)) {
      if (!wait) input.kind = KeyInput::kNone;
      return input;
    }
    if (read.function && read.code == KEY_RESIZE) {
      input.kind = KeyInput::kResize;
      return input;
    }
    if (read.function && read.code == KEY_MOUSE) {
      MEVENT event;
      if (getmouse(&event) != OK) continue;
      if (!(event.bstate & (BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED | BUTTON1_PRESSED))) continue;
      input.kind = KeyInput::kMouse;
      input.row = event.y;
      input.col = event.x;
      input.doubleClick = (event.bstate & BUTTON1_DOUBLE_CLICKED) != 0;
      return input;
    }
    if (gSgrMouse && IsCharacter(read, 27)) {
      bool report = ReadSgrMouse(&input, &failures);
      timeout(-1);
      if (report) {
        if (input.kind == KeyInput::kMouse) return input;
        continue;
      }
    }
    CursesRead reads[2] = {read, {}};
    size_t count = 1;
    // Escape and a key that came with it, as Alt sends them.
    if (!read.function && read.code == 27) {
      if (!gPending.empty()) {
        reads[1] = gPending.front();
        gPending.pop_front();
        count = 2;
      } else if (ReadOnce(&reads[1], 0, &failures)) {
        count = 2;
      }
      timeout(-1);
    }
    size_t used = DecodeKey(reads, count, ControlHIsBackspace(), &input.key);
    if (count == 2 && used < 2) gPending.push_front(reads[1]);
    if (used == 0) continue;
    input.kind = KeyInput::kKey;
    return input;
  }
}
