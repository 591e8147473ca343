// The floor of a terminal program: ncurses starts, draws one framed box of
// text, shows it and waits for a key.
#include <curses.h>

int main() {
  initscr();
  cbreak();
  noecho();
  box(stdscr, 0, 0);
  mvaddstr(11, 30, "Velmara 1.0.6 Update");
  mvaddstr(13, 36, "<  OK  >");
  refresh();
  getch();
  endwin();
  return 0;
}
