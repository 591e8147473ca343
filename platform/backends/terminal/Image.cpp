// Pictures in half-block characters, in the colours the terminal has.
#include "backends/terminal/Image.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "backends/terminal/Layout.h"
#include "backends/terminal/Screen.h"
#include "imaging/CGImageObject.h"

namespace {

struct Sampling {
  int columns = 0, rows = 0;
  std::vector<uint32_t> halves;  // RGB, two a cell, row after row of half-cells
  bool drawn = false;
};

// Keyed by the image, which is retained while cached so that its address
// cannot be taken by another.
std::map<CGImageRef, std::map<std::pair<int, int>, Sampling>>& Cache() {
  static auto* cache = new std::map<CGImageRef, std::map<std::pair<int, int>, Sampling>>;
  return *cache;
}

// The average colour of a block of pixels, over black where transparent.
uint32_t Average(const UInt8* pixels, size_t width, size_t x0, size_t x1, size_t y0, size_t y1) {
  uint64_t red = 0, green = 0, blue = 0, count = 0;
  for (size_t y = y0; y < y1; ++y) {
    const UInt8* row = pixels + y * width * 4;
    for (size_t x = x0; x < x1; ++x) {
      const UInt8* p = row + x * 4;
      red += p[0] * p[3] / 255;
      green += p[1] * p[3] / 255;
      blue += p[2] * p[3] / 255;
      ++count;
    }
  }
  if (count == 0) return 0;
  return static_cast<uint32_t>(red / count) << 16 | static_cast<uint32_t>(green / count) << 8 |
         static_cast<uint32_t>(blue / count);
}

const Sampling* Sample(CGImageRef image, int columns, int rows) {
  Sampling& sampling = Cache()[image][{columns, rows}];
  if (sampling.halves.empty()) {
    if (Cache()[image].size() == 1) CGImageRetain(image);
    const UInt8* pixels = imaging::ImageRGBA(image);
    size_t width = CGImageGetWidth(image), height = CGImageGetHeight(image);
    sampling.columns = columns;
    sampling.rows = rows;
    sampling.halves.assign(static_cast<size_t>(columns) * rows * 2, 0);
    size_t halfRows = static_cast<size_t>(rows) * 2;
    for (size_t half = 0; half < halfRows; ++half) {
      size_t y0 = half * height / halfRows, y1 = std::max(y0 + 1, (half + 1) * height / halfRows);
      y1 = std::min(y1, height);
      for (size_t col = 0; col < static_cast<size_t>(columns); ++col) {
        size_t x0 = col * width / columns, x1 = std::max(x0 + 1, (col + 1) * width / columns);
        x1 = std::min(x1, width);
        sampling.halves[half * columns + col] =
            pixels == nullptr ? 0 : Average(pixels, width, x0, x1, y0, y1);
      }
    }
  }
  sampling.drawn = true;
  return &sampling;
}

}  // namespace

void DrawImage(Canvas& canvas, const CellRect& view, CGImageRef image, bool scaleToFit) {
  if (image == nullptr || view.width <= 0 || view.height <= 0) return;
  int width = static_cast<int>(CGImageGetWidth(image));
  int height = static_cast<int>(CGImageGetHeight(image));
  if (width <= 0 || height <= 0) return;
  int columns = scaleToFit ? view.width : std::max(1, PixelsToColumns(width));
  int rows = scaleToFit ? view.height : std::max(1, PixelsToRows(height));
  Canvas inside(view.Intersect(canvas.Clip()));
  CellRect picture{view.top, view.left, rows, columns};
  if (ScreenColours() == ColourMode::kNone || !ScreenUtf8()) {
    inside.Frame(picture, Style{A_DIM, 0});
    return;
  }
  const Sampling* sampling = Sample(image, columns, rows);
  for (int row = 0; row < rows && row < view.height; ++row) {
    for (int col = 0; col < columns && col < view.width; ++col) {
      uint32_t upper = sampling->halves[static_cast<size_t>(row * 2) * columns + col];
      uint32_t lower = sampling->halves[static_cast<size_t>(row * 2 + 1) * columns + col];
      inside.Put(view.top + row, view.left + col, L'\u2580',
                 Style{A_NORMAL, ColourPair(upper, lower)});
    }
  }
}

void ForgetUndrawnImages() {
  auto& cache = Cache();
  for (auto image = cache.begin(); image != cache.end();) {
    auto& samplings = image->second;
    for (auto entry = samplings.begin(); entry != samplings.end();) {
      if (entry->second.drawn) {
        entry->second.drawn = false;
        ++entry;
      } else {
        entry = samplings.erase(entry);
      }
    }
    if (samplings.empty()) {
      CGImageRelease(image->first);
      image = cache.erase(image);
    } else {
      ++image;
    }
  }
}
