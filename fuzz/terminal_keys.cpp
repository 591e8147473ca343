// The terminal front end's key decoder, behind ncurses' own: the bytes a
// terminal would send (xterm's keys, UTF-8 text, mouse reports) are read by a
// screen whose input is a pipe holding them, through ReadInput, and every
// input it gives must be a key, click or resize that makes sense.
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
    StartKeyInput();
    return fileno(in);
  }();
  return input;
}

void Check(const KeyInput& input) {
  if (input.kind != KeyInput::kMouse && (input.row != 0 || input.col != 0 || input.doubleClick))
    abort();
  if (input.kind != KeyInput::kKey) return;
  const KeyPress& key = input.key;
  if (key.code == KeyCode::kNone) abort();
  if (key.code == KeyCode::kFunction && (key.function < 1 || key.function > 12)) abort();
  if (key.code == KeyCode::kCharacter && (key.character == 0 || key.character > 0x10FFFF ||
                                          (key.character >= 0xD800 && key.character < 0xE000)))
    abort();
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
  // Each input takes at least one byte; at the end of the pipe the terminal
  // is gone.
  for (size_t inputs = 0; inputs <= size; ++inputs) {
    KeyInput input = ReadInput();
    if (input.kind == KeyInput::kGone) break;
    Check(input);
  }
  flushinp();
  close(ends[1]);
  return 0;
}
