// The terminal front end's key decoder, behind ncurses' own: the bytes a
// terminal would send (xterm's keys, UTF-8 text, mouse reports) are read by a
// screen whose input is a pipe holding them, and every answer of get_wch goes
// through DecodeKey and the key tests the sessions use.
#include <curses.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "backends/terminal/Keys.h"

namespace {

// One screen for the process, reading from a descriptor that each input
// replaces with a fresh pipe, so that no input sees another's bytes. The pipe
// stays open and does not block once its bytes are read: ncurses reads the
// rest of a mouse report byte by byte until it ends, and a read that keeps
// answering end-of-file (a pipe closed, a terminal hung up) never ends it.
// A terminal that hangs up sends SIGHUP, which ends the program first.
int ScreenInput() {
  static const int input = [] {
    setenv("TERM", "xterm", 1);
    FILE* in = std::fopen("/dev/null", "r");
    FILE* out = std::fopen("/dev/null", "w");
    if (in == nullptr || out == nullptr) abort();
    SCREEN* screen = newterm("xterm", out, in);
    if (screen == nullptr) abort();
    set_term(screen);
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    set_escdelay(0);
    mousemask(BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED | BUTTON1_PRESSED | BUTTON1_RELEASED,
              nullptr);
    mouseinterval(0);
    return fileno(in);
  }();
  return input;
}

void Check(const KeyInput& key) {
  int tests =
      IsEnter(key) + IsEscape(key) + IsTab(key) + IsBackTab(key) + IsBackspace(key) + IsSpace(key);
  if (tests > 1) abort();
  char letter = ControlLetter(key);
  if (letter != 0 && (letter < 'a' || letter > 'z' || tests != 0)) abort();
  if (key.kind == KeyInput::kGone) abort();
  if (key.kind != KeyInput::kMouse && (key.row != 0 || key.col != 0 || key.doubleClick)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;  // well within a pipe's buffer
  int input = ScreenInput();
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) abort();
  if (write(ends[1], data, size) != static_cast<ssize_t>(size)) abort();
  if (dup2(ends[0], input) < 0) abort();
  close(ends[0]);
  // Each byte gives at most one answer; the end of the pipe gives ERR.
  for (size_t answers = 0; answers <= size; ++answers) {
    wint_t code = 0;
    int result = get_wch(&code);
    if (result == ERR) break;
    KeyInput key;
    if (DecodeKey(result, code, &key)) Check(key);
  }
  flushinp();
  close(ends[1]);
  return 0;
}
