// The screen's own writer for the pictures' cells. ncurses sends every other
// cell of a frame; a picture's cells follow in one write, each change of
// colour one sequence (foreground and background together) made of the
// terminal's own colour strings, worked out once for each colour. ncurses is
// then told what those cells show, so that it goes on comparing each frame
// with what the terminal really has: a box drawn over a picture and taken
// away again is drawn back.
#pragma once

#include <curses.h>

#include <cstddef>

// Notes cells of a picture placed at (row, col) of the screen this frame;
// where nothing else is drawn over them, the writer sends them.
void NotePictureCells(int row, int col, const cchar_t* cells, int count);

// The bytes the writer sends to set the foreground to `foreground` and the
// background to `background`, a colour of -1 left as it is.
size_t ColourChangeBytes(int foreground, int background);

// Shows the frame drawn since the last one: what ncurses sends, then the
// pictures' cells that changed.
void ScreenRefresh();
