// The cells a picture is drawn in, kept for each picture, size and depth, so
// that a picture drawn again (a resize there and back, a second window of
// the same picture) is not sampled and dithered again.
#pragma once

#include <curses.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/terminal/BlockChoice.h"

// A picture at one size in cells and one depth.
struct CellMap {
  std::vector<BlockCell> blocks;  // in colours: each cell's glyph and colours, row after row
  std::vector<cchar_t> cells;     // row after row, ready for the screen
  unsigned generation = 0;        // of the colour pairs the cells name
};

// The map of the picture whose compressed data is `data`, at `columns` by
// `rows` cells and `depth` (a number for how the terminal shows pictures):
// the one kept, or, with `*made` set, an empty one to fill in. Images of
// equal data share their maps; beyond the few kept, the map drawn least
// recently goes. Valid until the next call.
CellMap& CellMapFor(const std::shared_ptr<const std::string>& data, int columns, int rows,
                    int depth, bool* made);
