// The pictures' cells, sent by the screen's own writer after ncurses has
// sent the rest of the frame.
//
// Before ncurses compares the frame with the screen, each picture cell to be
// sent is swapped in ncurses's copy of the frame for what the screen shows
// there already (a blank, where the screen is to be cleared), so that
// ncurses sends nothing for it; once ncurses has sent the frame and left the
// terminal in its own colours, the cells are written, and ncurses's copies of
// the frame and of the screen are given them back.
#include "backends/terminal/ScreenWriter.h"

#include <errno.h>
#include <poll.h>
#include <term.h>
#include <unistd.h>
#include <wchar.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "backends/terminal/Screen.h"

namespace {

// The picture cells placed this frame: spans of one row each.
struct Span {
  int row, col, count;
  size_t first;  // in gPlaced
};
std::vector<Span> gSpans;
std::vector<cchar_t> gPlaced;

const char* Capability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

// A colour's string, and its parameters alone where it is one "CSI ... m",
// so that a foreground and a background can share one sequence.
struct ColourString {
  std::string whole;
  std::string parameters;
};

// What the writer needs of the terminal's entry, read at its first frame.
struct Terminal {
  bool usable = false;
  const char* move = nullptr;
  const char* foreground = nullptr;
  const char* background = nullptr;
  std::string defaultColours;  // op, else sgr0
  // The colours ncurses leaves the terminal in after each frame (those of
  // pair 0; -1 is the terminal's default).
  int normalForeground = -1, normalBackground = -1;
  std::unordered_map<int, ColourString> foregrounds, backgrounds;
};

Terminal& TheTerminal() {
  static Terminal* terminal = [] {
    auto* made = new Terminal;
    made->move = Capability("cup");
    made->foreground = Capability("setaf");
    made->background = Capability("setab");
    const char* original = Capability("op");
    if (original == nullptr) original = Capability("sgr0");
    made->defaultColours = Unpadded(original);
    if (extended_pair_content(0, &made->normalForeground, &made->normalBackground) != OK)
      made->normalForeground = made->normalBackground = -1;
    made->usable =
        ScreenColours() != ColourMode::kNone && made->move != nullptr &&
        made->foreground != nullptr && made->background != nullptr &&
        (original != nullptr || (made->normalForeground >= 0 && made->normalBackground >= 0));
    return made;
  }();
  return *terminal;
}

// Worked out once for each colour and kept.
const ColourString& StringFor(std::unordered_map<int, ColourString>& known, const char* format,
                              int colour) {
  auto found = known.find(colour);
  if (found != known.end()) return found->second;
  ColourString& made = known[colour];
  made.whole = Unpadded(tiparm(format, colour));
  const std::string& whole = made.whole;
  if (whole.size() > 3 && whole.compare(0, 2, "\033[") == 0 &&
      whole.find_first_not_of("0123456789;:", 2) == whole.size() - 1 && whole.back() == 'm')
    made.parameters = whole.substr(2, whole.size() - 3);
  return made;
}

// A foreground's string, a background's or both (either may be null), in
// one sequence where the terminal's strings allow it.
void AppendChange(std::string& out, const ColourString* front, const ColourString* back) {
  if (front != nullptr && back != nullptr && !front->parameters.empty() &&
      !back->parameters.empty()) {
    out += "\033[";
    out += front->parameters;
    out += ';';
    out += back->parameters;
    out += 'm';
    return;
  }
  if (front != nullptr) out += front->whole;
  if (back != nullptr) out += back->whole;
}

// From the colours the terminal has to `foreground` and `background`, in one
// sequence where the terminal's strings allow it.
void AppendColours(std::string& out, Terminal& terminal, int* foregroundNow, int* backgroundNow,
                   int foreground, int background) {
  if ((foreground < 0 && *foregroundNow >= 0) || (background < 0 && *backgroundNow >= 0)) {
    out += terminal.defaultColours;
    *foregroundNow = *backgroundNow = -1;
  }
  const ColourString* front = nullptr;
  const ColourString* back = nullptr;
  if (foreground >= 0 && foreground != *foregroundNow)
    front = &StringFor(terminal.foregrounds, terminal.foreground, foreground);
  if (background >= 0 && background != *backgroundNow)
    back = &StringFor(terminal.backgrounds, terminal.background, background);
  *foregroundNow = foreground;
  *backgroundNow = background;
  AppendChange(out, front, back);
}

void AppendGlyph(std::string& out, wchar_t c) {
  auto code = static_cast<char32_t>(c);
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xc0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xe0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3f));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  }
}

// A cell the writer can send: one character of one column that the locale
// writes, in two colours of the terminal's and no other attribute.
struct Sendable {
  wchar_t glyph = 0;
  int foreground = -1, background = -1;
};

bool CanSend(const cchar_t& cell, Sendable* sendable) {
  wchar_t text[CCHARW_MAX + 1] = {};
  attr_t attributes = 0;
  short shortPair = 0;
  int pair = 0;
  if (getcchar(&cell, text, &attributes, &shortPair, &pair) == ERR) return false;
  if ((attributes & ~A_COLOR) != A_NORMAL || text[0] == L'\0' || text[1] != L'\0') return false;
  bool ascii = text[0] >= 0x20 && text[0] < 0x7f;
  if (!ascii && (!ScreenUtf8() || wcwidth(text[0]) != 1)) return false;
  if (!PairColours(pair, &sendable->foreground, &sendable->background) ||
      sendable->foreground < 0 || sendable->background < 0)
    return false;
  sendable->glyph = text[0];
  return true;
}

// What ncurses may be given back in its copy of the frame for a while: a
// cell of one column (a wide character's cells cannot be set one by one).
bool OneColumn(const cchar_t& cell) {
  wchar_t text[CCHARW_MAX + 1] = {};
  attr_t attributes = 0;
  short shortPair = 0;
  int pair = 0;
  if (getcchar(&cell, text, &attributes, &shortPair, &pair) == ERR) return false;
  return text[0] != L'\0' && wcwidth(text[0]) <= 1;
}

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t count = write(fd, text.data() + done, text.size() - done);
    if (count > 0) {
      done += static_cast<size_t>(count);
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd ready = {fd, POLLOUT, 0};
      poll(&ready, 1, -1);
    } else {
      return;  // the terminal is gone; the next read finds it so
    }
  }
}

// A run of cells to send, on one row.
struct Run {
  int row, col, count;
  size_t first;  // in gPlaced
  size_t send;   // in gSend and gStandIns
};
std::vector<Run> gRuns;
std::vector<Sendable> gSend;
std::vector<cchar_t> gStandIns;

// The runs of this frame's picture cells that ncurses's copy of the frame
// still shows and the screen does not, each cell's stand-in beside it.
void FindRuns(bool cleared) {
  gRuns.clear();
  gSend.clear();
  gStandIns.clear();
  int height = getmaxy(newscr), width = getmaxx(newscr);
  cchar_t blank;
  setcchar(&blank, L" ", A_NORMAL, 0, nullptr);
  for (const Span& span : gSpans) {
    bool open = false;
    for (int i = 0; i < span.count; ++i) {
      int col = span.col + i;
      const cchar_t& placed = gPlaced[span.first + static_cast<size_t>(i)];
      cchar_t shown, old = blank;
      Sendable sendable;
      // The last column is left to ncurses, which knows how the terminal
      // wraps there.
      bool send = span.row < height && col < width - 1 &&
                  mvwin_wch(newscr, span.row, col, &shown) == OK &&
                  std::memcmp(&shown, &placed, sizeof shown) == 0 &&
                  (cleared || (mvwin_wch(curscr, span.row, col, &old) == OK &&
                               std::memcmp(&old, &shown, sizeof old) != 0 && OneColumn(old))) &&
                  CanSend(shown, &sendable);
      if (!send) {
        open = false;
        continue;
      }
      if (!open)
        gRuns.push_back({span.row, col, 0, span.first + static_cast<size_t>(i), gSend.size()});
      open = true;
      ++gRuns.back().count;
      gSend.push_back(sendable);
      gStandIns.push_back(old);
    }
  }
}

}  // namespace

size_t ColourChangeBytes(int foreground, int background) {
  Terminal& terminal = TheTerminal();
  if (terminal.foreground == nullptr || terminal.background == nullptr)
    return (foreground >= 0 ? 5 : 0) + (background >= 0 ? 5 : 0);
  static std::string change;
  change.clear();
  AppendChange(
      change,
      foreground < 0 ? nullptr : &StringFor(terminal.foregrounds, terminal.foreground, foreground),
      background < 0 ? nullptr : &StringFor(terminal.backgrounds, terminal.background, background));
  return change.size();
}

void NotePictureCells(int row, int col, const cchar_t* cells, int count) {
  if (count <= 0) return;
  gSpans.push_back({row, col, count, gPlaced.size()});
  gPlaced.insert(gPlaced.end(), cells, cells + count);
}

void ScreenRefresh() {
  wnoutrefresh(stdscr);
  // Reading cells moves a window's cursor, and ncurses leaves the
  // terminal's cursor where its copy of the frame has it.
  int frameRow = 0, frameCol = 0, screenRow = 0, screenCol = 0;
  getyx(newscr, frameRow, frameCol);
  getyx(curscr, screenRow, screenCol);
  Terminal& terminal = TheTerminal();
  if (terminal.usable && !gSpans.empty()) {
    FindRuns(is_cleared(curscr) || is_cleared(newscr));
  } else {
    gRuns.clear();
  }
  gSpans.clear();
  wmove(curscr, screenRow, screenCol);
  if (gRuns.empty()) {
    wmove(newscr, frameRow, frameCol);
    gPlaced.clear();
    doupdate();
    return;
  }
  int height = getmaxy(newscr), width = getmaxx(newscr);
  for (const Run& run : gRuns)
    mvwadd_wchnstr(newscr, run.row, run.col, &gStandIns[run.send], run.count);
  wmove(newscr, frameRow, frameCol);
  doupdate();
  // A change of size met by ncurses on the way redraws the whole screen at
  // the next frame; these cells are not sent to a screen they may not fit.
  if (getmaxy(newscr) != height || getmaxx(newscr) != width) {
    gPlaced.clear();
    return;
  }
  int cursorRow = 0, cursorCol = 0;
  getyx(curscr, cursorRow, cursorCol);
  static std::string out;
  out.clear();
  int foreground = terminal.normalForeground, background = terminal.normalBackground;
  for (const Run& run : gRuns) {
    out += Unpadded(tiparm(terminal.move, run.row, run.col));
    for (int i = 0; i < run.count; ++i) {
      const Sendable& cell = gSend[run.send + static_cast<size_t>(i)];
      AppendColours(out, terminal, &foreground, &background, cell.foreground, cell.background);
      AppendGlyph(out, cell.glyph);
    }
  }
  AppendColours(out, terminal, &foreground, &background, terminal.normalForeground,
                terminal.normalBackground);
  out += Unpadded(tiparm(terminal.move, cursorRow, cursorCol));
  WriteAll(fileno(stdout), out);
  // ncurses's copy of the frame keeps the stand-ins: the next frame puts
  // the picture back in it, and finds the screen already showing it.
  for (const Run& run : gRuns) {
    mvwadd_wchnstr(curscr, run.row, run.col, &gPlaced[run.first], run.count);
    wtouchln(curscr, run.row, 1, 0);
  }
  wmove(curscr, cursorRow, cursorCol);
  gPlaced.clear();
}
