// Pictures in half-block characters, in the colours the terminal has.
#include "backends/terminal/Image.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "backends/terminal/Screen.h"
#include "imaging/CGImageObject.h"

namespace {

// An image sampled at one size in cells: the colour pair of each cell.
struct Sampling {
  std::vector<int> pairs;  // row after row
  unsigned generation = 0;  // of the colour pairs
  bool drawn = false;
};

// Keyed by the image, which is retained while cached so that its address
// cannot be taken by another.
std::map<CGImageRef, std::map<std::pair<int, int>, Sampling>>& Cache() {
  static auto* cache = new std::map<CGImageRef, std::map<std::pair<int, int>, Sampling>>;
  return *cache;
}

// The image's pixels for a picture of `columns` by `halfRows` samples.
// Every sample averages a block of them.
const UInt8* PixelsFor(CGImageRef image, int columns, int halfRows, size_t* width,
                       size_t* height) {
  *width = CGImageGetWidth(image);
  *height = CGImageGetHeight(image);
  return imaging::ImageRGBA(image);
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
  auto& samplings = Cache()[image];
  if (samplings.empty()) CGImageRetain(image);
  Sampling& sampling = samplings[{columns, rows}];
  if (sampling.pairs.empty() || sampling.generation != ColourPairGeneration()) {
    sampling.generation = ColourPairGeneration();
    size_t halfRows = static_cast<size_t>(rows) * 2;
    size_t width = 0, height = 0;
    const UInt8* pixels = PixelsFor(image, columns, static_cast<int>(halfRows), &width, &height);
    // Two samples a cell, each given the colour the terminal dithers to at
    // its place in the picture.
    std::vector<int> colours(static_cast<size_t>(columns) * halfRows, -1);
    for (size_t half = 0; half < halfRows && pixels != nullptr; ++half) {
      size_t y0 = half * height / halfRows, y1 = std::max(y0 + 1, (half + 1) * height / halfRows);
      y1 = std::min(y1, height);
      for (size_t col = 0; col < static_cast<size_t>(columns); ++col) {
        size_t x0 = col * width / columns, x1 = std::max(x0 + 1, (col + 1) * width / columns);
        x1 = std::min(x1, width);
        colours[half * columns + col] =
            PictureColour(ScreenColours(), Average(pixels, width, x0, x1, y0, y1),
                          static_cast<int>(col), static_cast<int>(half));
      }
    }
    sampling.pairs.assign(static_cast<size_t>(columns) * rows, 0);
    for (size_t row = 0; row < static_cast<size_t>(rows); ++row)
      for (size_t col = 0; col < static_cast<size_t>(columns); ++col)
        sampling.pairs[row * columns + col] =
            ColourPair(colours[row * 2 * columns + col], colours[(row * 2 + 1) * columns + col]);
  }
  sampling.drawn = true;
  return &sampling;
}

}  // namespace

void DrawImage(Canvas& canvas, const CellRect& picture, const CellRect& view, CGImageRef image) {
  if (image == nullptr || picture.width <= 0 || picture.height <= 0) return;
  if (CGImageGetWidth(image) == 0 || CGImageGetHeight(image) == 0) return;
  Canvas inside(view.Intersect(canvas.Clip()));
  if (ScreenColours() == ColourMode::kNone || !ScreenUtf8()) {
    inside.Frame(picture, Style{A_DIM, 0});
    return;
  }
  const Sampling* sampling = Sample(image, picture.width, picture.height);
  for (int row = 0; row < picture.height; ++row)
    for (int col = 0; col < picture.width; ++col)
      inside.Put(picture.top + row, picture.left + col, L'\u2580',
                 Style{A_NORMAL, sampling->pairs[static_cast<size_t>(row * picture.width + col)]});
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
