// Pictures in half-block characters, in the colours the terminal has.
#include "backends/terminal/Image.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "backends/terminal/BlockChoice.h"
#include "backends/terminal/CellMaps.h"
#include "backends/terminal/Screen.h"
#include "backends/terminal/ScreenWriter.h"
#include "imaging/ImagePixels.h"

namespace {

// Without colours, or without the half blocks a locale other than UTF-8
// cannot write, a cell is one shade of the terminal's own colour.
bool DrawsInShades() {
  return ScreenColours() == ColourMode::kNone || !ScreenUtf8();
}

// A row of cells, each two colours, upper and lower. A cell is drawn in the
// colours of the cell before it where it can: as the upper half block over
// the background or as the lower one, and a cell of one colour as a full
// block or a blank; the terminal is sent colours only where they change.
void PlaceRow(const int* upper, const int* lower, int columns, BlockCell* out) {
  int foreground = -2, background = -2;  // none yet
  for (int col = 0; col < columns; ++col) {
    int top = upper[col], bottom = lower[col];
    wchar_t glyph = kUpperHalf;
    if (top == bottom) {
      if (top == background) {
        glyph = L' ';
      } else {
        glyph = kFullBlock;
        foreground = top;
        if (background == -2) background = top;
      }
    } else if ((bottom != foreground) + (top != background) <
               (top != foreground) + (bottom != background)) {
      glyph = kLowerHalf;
      foreground = bottom;
      background = top;
    } else {
      foreground = top;
      background = bottom;
    }
    out[col] = {glyph, foreground, background};
  }
}

// The bytes of every change of colour in a palette of a few colours, as the
// screen's writer sends them.
ColourCosts CostsOfChanges(int colours) {
  ColourCosts costs;
  for (int f = 0; f < colours; ++f) {
    costs.foreground[f] = static_cast<float>(ColourChangeBytes(f, -1));
    costs.background[f] = static_cast<float>(ColourChangeBytes(-1, f));
    for (int b = 0; b < colours; ++b)
      costs.both[f][b] = static_cast<float>(ColourChangeBytes(f, b));
  }
  return costs;
}

// The image's pixels for a picture of `columns` by `halfRows` samples, at
// the smallest of the importer's scales (1/2 to 1/8) that still gives every
// sample a pixel of its own: a splash drawn in cells is a fraction of its
// size, and a JPEG decoded straight at that fraction costs a fraction of the
// work. Every sample averages a block of them.
const UInt8* PixelsFor(CGImageRef image, int columns, int halfRows, size_t* width, size_t* height) {
  size_t wide = CGImageGetWidth(image), high = CGImageGetHeight(image);
  unsigned scale = 8;
  while (scale > 1 && ((wide + scale - 1) / scale < static_cast<size_t>(columns) ||
                       (high + scale - 1) / scale < static_cast<size_t>(halfRows)))
    scale /= 2;
  return imaging::ImageRGBAAtScale(image, scale, width, height);
}

// The average colour of a block of pixels, over black where transparent: of
// at most four by four of them, spread over the block, which a picture in
// cells cannot tell from all of them.
uint32_t Average(const UInt8* pixels, size_t width, size_t x0, size_t x1, size_t y0, size_t y1) {
  constexpr size_t kMost = 4;
  size_t stepX = std::max<size_t>(1, (x1 - x0) / kMost),
         stepY = std::max<size_t>(1, (y1 - y0) / kMost);
  uint64_t red = 0, green = 0, blue = 0, count = 0;
  for (size_t y = y0 + (y1 - y0 - 1) % stepY / 2; y < y1; y += stepY) {
    const UInt8* row = pixels + y * width * 4;
    for (size_t x = x0 + (x1 - x0 - 1) % stepX / 2; x < x1; x += stepX) {
      const UInt8* p = row + x * 4;
      red += uint64_t{p[0]} * p[3];
      green += uint64_t{p[1]} * p[3];
      blue += uint64_t{p[2]} * p[3];
      ++count;
    }
  }
  uint64_t weight = count * 255;
  if (weight == 0) return 0;
  return static_cast<uint32_t>(red / weight) << 16 | static_cast<uint32_t>(green / weight) << 8 |
         static_cast<uint32_t>(blue / weight);
}

// The character of a ramp from dark to light that shows a lightness from 0
// to 1, for a terminal that draws no colours (or no blocks).
wchar_t Shade(float lightness) {
  static const std::wstring kBlocks = L" \u2591\u2592\u2593\u2588", kAscii = L" .:-=+*#%@";
  const std::wstring& ramp = ScreenUtf8() ? kBlocks : kAscii;
  size_t step =
      static_cast<size_t>(std::clamp(lightness, 0.0f, 1.0f) * static_cast<float>(ramp.size()));
  return ramp[std::min(step, ramp.size() - 1)];
}

// The picture's cells in shades: its own range of lightness spread over the
// ramp, so that a dark picture is not a field of one shade.
void PlaceShades(const std::vector<float>& lightness, std::vector<cchar_t>& cells) {
  auto [darkest, lightest] = std::minmax_element(lightness.begin(), lightness.end());
  float range = lightness.empty() ? 0 : *lightest - *darkest;
  for (size_t i = 0; i < lightness.size(); ++i) {
    float spread = range > 0 ? (lightness[i] - *darkest) / range : 0.5f;
    wchar_t text[2] = {Shade(spread), L'\0'};
    setcchar(&cells[i], text, A_NORMAL, 0, nullptr);
  }
}

// How the terminal shows pictures: its colours, and whether it can write
// the half blocks.
int Depth() {
  return static_cast<int>(ScreenColours()) * 2 + (ScreenUtf8() ? 1 : 0);
}

// The picture's cells: two samples a cell; in a palette of 8 or 16 colours
// chosen for their bytes and error (BlockChoice.h), in 256 or direct colour
// each sample given the colour the terminal dithers to at its place in the
// picture. Without colours, one sample a cell, in shades of its own range of
// lightness.
void SampleImage(CGImageRef image, int columns, int rows, CellMap& map) {
  size_t halfRows = static_cast<size_t>(rows) * 2;
  size_t width = 0, height = 0;
  const UInt8* pixels = PixelsFor(image, columns, static_cast<int>(halfRows), &width, &height);
  ColourMode mode = ScreenColours();
  bool shades = DrawsInShades();
  bool few = mode == ColourMode::kEight || mode == ColourMode::kSixteen;
  size_t samples = shades ? static_cast<size_t>(rows) : halfRows;
  size_t count = static_cast<size_t>(columns) * samples;
  std::vector<int> colours(shades || few ? 0 : count, -1);
  std::vector<BlockSample> goals(few ? count : 0);
  std::vector<float> lightness(shades ? count : 0);
  for (size_t sample = 0; sample < samples && pixels != nullptr; ++sample) {
    size_t y0 = sample * height / samples, y1 = std::max(y0 + 1, (sample + 1) * height / samples);
    y1 = std::min(y1, height);
    for (size_t col = 0; col < static_cast<size_t>(columns); ++col) {
      size_t x0 = col * width / columns, x1 = std::max(x0 + 1, (col + 1) * width / columns);
      x1 = std::min(x1, width);
      uint32_t average = Average(pixels, width, x0, x1, y0, y1);
      size_t at = sample * columns + col;
      if (shades) {
        lightness[at] = ToOkLab(average).L;
      } else if (few) {
        goals[at] = {PictureGoal(mode, average), PictureColours(mode, average)};
      } else {
        colours[at] = PictureColour(mode, average, static_cast<int>(col), static_cast<int>(sample));
      }
    }
  }
  map.cells.resize(static_cast<size_t>(columns) * rows);
  if (shades) {
    PlaceShades(lightness, map.cells);
    map.blocks.clear();
  } else if (few) {
    int size = mode == ColourMode::kEight ? 8 : 16;
    std::vector<OkLab> palette;
    palette.reserve(static_cast<size_t>(size));
    for (int colour = 0; colour < size; ++colour)
      palette.push_back(ToOkLab(ColourRGB(mode, colour)));
    map.blocks = ChooseBlocks(palette, CostsOfChanges(size), goals, columns, rows);
  } else {
    map.blocks.resize(map.cells.size());
    for (size_t row = 0; row < static_cast<size_t>(rows); ++row) {
      const int* upper = colours.data() + row * 2 * columns;
      PlaceRow(upper, upper + columns, columns, map.blocks.data() + row * columns);
    }
  }
}

const CellMap& Sample(CGImageRef image, int columns, int rows) {
  bool made = false;
  CellMap& map = CellMapFor(imaging::ImageData(image), columns, rows, Depth(), &made);
  if (made) SampleImage(image, columns, rows, map);
  // The cells name colour pairs, made afresh when they ran out.
  if (!map.blocks.empty() && (made || map.generation != ColourPairGeneration())) {
    map.generation = ColourPairGeneration();
    for (size_t i = 0; i < map.blocks.size(); ++i) {
      const BlockCell& block = map.blocks[i];
      wchar_t text[2] = {block.glyph, L'\0'};
      int pair = ColourPair(block.foreground, block.background);
      setcchar(&map.cells[i], text, A_NORMAL, 0, &pair);
    }
  }
  return map;
}

}  // namespace

void DrawImage(Canvas& canvas, const CellRect& picture, const CellRect& view, CGImageRef image) {
  if (image == nullptr || picture.width <= 0 || picture.height <= 0) return;
  if (CGImageGetWidth(image) == 0 || CGImageGetHeight(image) == 0) return;
  Canvas inside(view.Intersect(canvas.Clip()));
  const CellMap& map = Sample(image, picture.width, picture.height);
  for (int row = 0; row < picture.height; ++row)
    inside.PutCells(picture.top + row, picture.left,
                    map.cells.data() + static_cast<size_t>(row) * picture.width, picture.width);
}
