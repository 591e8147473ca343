// A picture in half blocks in a palette of a few colours, each cell's glyph
// and colours chosen for the bytes they cost as well as for how near they
// come to the picture: a change of colour costs its sequence, a cell in the
// colours the terminal has already only its glyph. Each row is the choice of
// least error + weight × bytes, given the colours the row before ended in.
// A cell's error is mostly that of its two halves' light mixed, as it shows
// from afar, so that a colour between two of the palette's is drawn as the
// two halves of each cell (no change of colour at all) rather than as a
// dither's pattern; each half is drawn only in the colours its sample's
// dither would use, and what a cell misses of its colour is carried in part
// to the next cell and to the cell below.
#pragma once

#include <cstdint>
#include <vector>

#include "backends/terminal/Palette.h"

constexpr wchar_t kUpperHalf = L'\u2580', kLowerHalf = L'\u2584', kFullBlock = L'\u2588';

// A cell as the screen's writer sends it: the colours it leaves the
// terminal in, and its glyph (a half block, the full block or a blank).
struct BlockCell {
  wchar_t glyph = L' ';
  int foreground = 0, background = 0;
};

// The bytes of each change of colour, for palettes of up to 16 colours:
// the foreground alone, the background alone, both in one sequence.
struct ColourCosts {
  static constexpr int kMost = 16;
  float foreground[kMost] = {}, background[kMost] = {};
  float both[kMost][kMost] = {};
};

// A sample of the picture: its colour (as PictureGoal gives it) and the
// colours of the palette it may be drawn in (PictureColours).
struct BlockSample {
  OkLab colour;
  uint32_t colours = 0;
};

// The cells of a picture of `columns` by `rows` cells, given its samples
// (two a cell, the upper half's row then the lower half's) and the palette's
// colours in OKLab, numbered from 0 (at most ColourCosts::kMost).
std::vector<BlockCell> ChooseBlocks(const std::vector<OkLab>& palette, const ColourCosts& costs,
                                    const std::vector<BlockSample>& samples, int columns, int rows);
