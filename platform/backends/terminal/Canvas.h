// Drawing on the screen in cells, clipped to a rectangle: characters, UTF-8
// texts (wide characters take two columns), wrapped paragraphs and boxes.
#pragma once

#include <curses.h>

#include <string>

#include "backends/terminal/TextColumns.h"

struct CellRect {
  int top = 0, left = 0, height = 0, width = 0;
  int Bottom() const { return top + height; }
  int Right() const { return left + width; }
  bool Contains(int row, int col) const {
    return row >= top && row < Bottom() && col >= left && col < Right();
  }
  CellRect Intersect(const CellRect& other) const;
};

struct Style {
  attr_t attributes = A_NORMAL;
  int pair = 0;
};

class Canvas {
 public:
  // Everything drawn falls inside `clip` and the screen.
  explicit Canvas(CellRect clip);
  CellRect Clip() const { return mClip; }

  void Put(int row, int col, wchar_t c, Style style);
  // Places `count` cells of a picture made ready (one column each) from `col`
  // on; the screen's own writer sends them (ScreenWriter.h).
  void PutCells(int row, int col, const cchar_t* cells, int count);
  // Draws a line of text from `col`; answers the columns it took.
  int Text(int row, int col, const std::wstring& text, Style style);
  void Fill(const CellRect& rect, Style style);
  // A frame on the rectangle's edge cells.
  void Frame(const CellRect& rect, Style style);
  // A wrapped paragraph inside the rectangle; lines past its height are cut.
  void Paragraph(const CellRect& rect, const std::wstring& text, Style style);

 private:
  CellRect mClip;
};

// The whole screen.
CellRect ScreenRect();
