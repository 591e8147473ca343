#include "backends/terminal/Keys.h"

#include <errno.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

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

}  // namespace

KeyInput ReadInput() {
  int failures = 0;
  for (;;) {
    wint_t code = 0;
    errno = 0;
    int result = get_wch(&code);
    KeyInput input;
    if (result == ERR) {
      if (errno == EINTR) continue;
      // A blocking read that fails again and again: nothing more will come.
      if (TerminalGone() || ++failures > 100) return input;
      continue;
    }
    failures = 0;
    if (result == KEY_CODE_YES) {
      if (code == KEY_RESIZE) {
        input.kind = KeyInput::kResize;
        return input;
      }
      if (code == KEY_MOUSE) {
        MEVENT event;
        if (getmouse(&event) != OK) continue;
        if (!(event.bstate & (BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED | BUTTON1_PRESSED)))
          continue;
        input.kind = KeyInput::kMouse;
        input.row = event.y;
        input.col = event.x;
        input.doubleClick = (event.bstate & BUTTON1_DOUBLE_CLICKED) != 0;
        return input;
      }
      input.kind = KeyInput::kFunction;
      input.code = code;
      return input;
    }
    input.kind = KeyInput::kCharacter;
    input.code = code;
    return input;
  }
}

bool IsEnter(const KeyInput& key) {
  return (key.kind == KeyInput::kCharacter && (key.code == L'\r' || key.code == L'\n')) ||
         IsFunction(key, KEY_ENTER);
}

bool IsEscape(const KeyInput& key) {
  return key.kind == KeyInput::kCharacter && key.code == 27;
}

bool IsTab(const KeyInput& key) {
  return key.kind == KeyInput::kCharacter && key.code == L'\t';
}

bool IsBackTab(const KeyInput& key) {
  return IsFunction(key, KEY_BTAB);
}

bool IsBackspace(const KeyInput& key) {
  return IsFunction(key, KEY_BACKSPACE) ||
         (key.kind == KeyInput::kCharacter && (key.code == 127 || key.code == 8));
}

bool IsSpace(const KeyInput& key) {
  return key.kind == KeyInput::kCharacter && key.code == L' ';
}

bool IsFunction(const KeyInput& key, int code) {
  return key.kind == KeyInput::kFunction && key.code == static_cast<wint_t>(code);
}

char ControlLetter(const KeyInput& key) {
  if (key.kind != KeyInput::kCharacter || key.code < 1 || key.code > 26) return 0;
  if (key.code == L'\t' || key.code == L'\r' || key.code == L'\n' || key.code == 8) return 0;
  return static_cast<char>('a' + key.code - 1);
}
