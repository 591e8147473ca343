// The terminal's palettes in OKLab, nearest colours and ordered dithering.
#include "backends/terminal/Palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

float SquaredDistance(const OkLab& x, const OkLab& y) {
  float dL = x.L - y.L, da = x.a - y.a, db = x.b - y.b;
  return dL * dL + da * da + db * db;
}

namespace {

// The first sixteen colours as xterm shows them by default.
const uint32_t kBasic[16] = {0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd,
                             0x00cdcd, 0xe5e5e5, 0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00,
                             0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff};
const int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

float Linear(int channel) {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> values{};
    for (int i = 0; i < 256; ++i) {
      float c = static_cast<float>(i) / 255.0f;
      values[i] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    }
    return values;
  }();
  return table[static_cast<size_t>(channel & 0xff)];
}

// Light as it adds up on the screen: what the pixels of a tile mix to.
struct LinearRGB {
  float r = 0, g = 0, b = 0;
  LinearRGB operator+(const LinearRGB& o) const { return {r + o.r, g + o.g, b + o.b}; }
  LinearRGB operator*(float k) const { return {r * k, g * k, b * k}; }
};

LinearRGB ToLinear(uint32_t rgb) {
  return {Linear(static_cast<int>(rgb >> 16)), Linear(static_cast<int>(rgb >> 8)),
          Linear(static_cast<int>(rgb))};
}

// The cube root of a value in [0, 1], to within a thousandth of itself
// (far below a difference of colour anyone sees): a guess from the float's
// exponent, then a step of Newton's method. std::cbrt costs as much as the
// rest of a mix's test together.
float CubeRoot(float x) {
  if (x <= 0) return 0;
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  bits = bits / 3 + 709921077u;
  float y;
  std::memcpy(&y, &bits, sizeof y);
  y -= (y * y * y - x) / (3 * y * y);
  return y;
}

OkLab LinearToOkLab(const LinearRGB& c) {
  float l = CubeRoot(0.4122214708f * c.r + 0.5363325363f * c.g + 0.0514459929f * c.b);
  float m = CubeRoot(0.2119034982f * c.r + 0.6806995451f * c.g + 0.1073969566f * c.b);
  float s = CubeRoot(0.0883024619f * c.r + 0.2817188376f * c.g + 0.6299787005f * c.b);
  return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
          1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
          0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

LinearRGB OkLabToLinear(const OkLab& c) {
  float l = c.L + 0.3963377774f * c.a + 0.2158037573f * c.b;
  float m = c.L - 0.1055613458f * c.a - 0.0638541728f * c.b;
  float s = c.L - 0.0894841775f * c.a - 1.2914855480f * c.b;
  l = l * l * l, m = m * m * m, s = s * s * s;
  return {4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s,
          -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s,
          -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s};
}

// The colours a picture may be drawn in, darkest first.
struct Palette {
  std::vector<int> numbers;
  std::vector<OkLab> colours;
  std::vector<LinearRGB> linear;

  bool cube = false;               // the 256 colours' cube and grey ramp
  std::array<int, 256> indexOf{};  // of a colour number

  explicit Palette(ColourMode mode) : cube(mode == ColourMode::k256) {
    std::vector<std::pair<OkLab, int>> entries;
    // In 256 colours the first sixteen are left out: themes change them,
    // while the cube and the ramp are the same everywhere.
    int first = mode == ColourMode::k256 ? 16 : 0;
    int count = mode == ColourMode::kEight ? 8 : mode == ColourMode::kSixteen ? 16 : 256;
    for (int number = first; number < count; ++number)
      entries.push_back({ToOkLab(ColourRGB(mode, number)), number});
    std::sort(entries.begin(), entries.end(),
              [](const auto& x, const auto& y) { return x.first.L < y.first.L; });
    for (const auto& [lab, number] : entries) {
      colours.push_back(lab);
      numbers.push_back(number);
      linear.push_back(ToLinear(ColourRGB(mode, number)));
      indexOf[static_cast<size_t>(number)] = static_cast<int>(colours.size() - 1);
    }
  }

  // Calls `visit` with the index of every colour that may be among the
  // nearest to `rgb`: all of a small palette; in the cube, the levels next
  // to each of its channels' nearest, and the greys next to its own.
  template <typename Visit>
  void ForEachNear(uint32_t rgb, Visit visit) const {
    if (!cube) {
      for (size_t i = 0; i < colours.size(); ++i) visit(i);
      return;
    }
    int channel[3] = {static_cast<int>(rgb >> 16 & 0xff), static_cast<int>(rgb >> 8 & 0xff),
                      static_cast<int>(rgb & 0xff)};
    // The nearest of the levels 0, 95, 135, 175, 215 and 255.
    int level[3];
    for (int c = 0; c < 3; ++c)
      level[c] = channel[c] < 48 ? 0 : channel[c] < 115 ? 1 : (channel[c] - 35) / 40;
    for (int r = std::max(0, level[0] - 1); r <= std::min(5, level[0] + 1); ++r)
      for (int g = std::max(0, level[1] - 1); g <= std::min(5, level[1] + 1); ++g)
        for (int b = std::max(0, level[2] - 1); b <= std::min(5, level[2] + 1); ++b)
          visit(static_cast<size_t>(indexOf[16 + 36 * r + 6 * g + b]));
    int grey = std::clamp(((channel[0] + channel[1] + channel[2]) / 3 - 3) / 10, 0, 23);
    for (int i = std::max(0, grey - 2); i <= std::min(23, grey + 2); ++i)
      visit(static_cast<size_t>(indexOf[232 + i]));
  }
};

// A 4x4 Bayer matrix: the rank of each pixel of its tile.
constexpr int kTile = 16;
const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// How a palette mixes: a pair of colours far apart costs in proportion to
// their distance (a pattern of two near colours reads as the colour, one of
// far colours as noise), a difference of lightness counting `lightnessWeight`
// times as much as one of hue (a pattern of light and dark shows most); and
// a colour the palette lacks has its chroma raised before it is matched, up
// to this much, or a desaturated navy finds its nearest mix in the greys,
// the palette's blues lying far from it. The 256 colours have a near colour
// for most: their mixes are held to near pairs, or the pattern of a 4x4 tile
// (a checkerboard at half) is what the picture shows.
struct Tuning {
  float spreadPenalty;
  float chromaBoost;
  float lightnessWeight;
};

Tuning TuningFor(ColourMode mode) {
  return mode == ColourMode::k256 ? Tuning{0.3f, 2.0f, 4.0f} : Tuning{0.1f, 2.0f, 1.0f};
}

// The cost of a pair's pattern before its share is weighed: the distance
// between the two, lightness weighted.
float Spread(const Tuning& tuning, const OkLab& x, const OkLab& y) {
  float dL = x.L - y.L;
  return tuning.spreadPenalty * (SquaredDistance(x, y) + (tuning.lightnessWeight - 1) * dL * dL);
}

// How far the mix of `ratio` sixteenths of the second colour with the first
// falls from the goal, with the cost of the pair's spread (Spread); where the
// spread's cost alone reaches `bound` (the best so far), that cost, the mix
// not worked out: no mix of the pair at that share can do better.
float MixError(const Palette& palette, const OkLab& goal, size_t first, size_t second,
               float spreadCost, int ratio, float bound) {
  float t = static_cast<float>(ratio) / kTile;
  float patternCost = spreadCost * (std::fabs(t - 0.5f) + 0.5f);
  if (patternCost >= bound) return patternCost;
  OkLab mixed = LinearToOkLab(palette.linear[first] * (1 - t) + palette.linear[second] * t);
  return SquaredDistance(goal, mixed) + patternCost;
}

// The colour each rank of the tile takes: the darker of a pair of colours,
// or the lighter for the first `ratio` ranks, mixed so that the tile's light
// comes nearest to the colour.
using Plan = std::array<int, kTile>;

// The colour to match for `rgb`: its chroma raised only as far as the
// palette lacks it (one it has, or nearly has, is matched as it is).
OkLab RaisedGoal(const Palette& palette, const Tuning& tuning, uint32_t rgb) {
  OkLab goal = ToOkLab(rgb);
  float nearest = 1;
  palette.ForEachNear(rgb, [&](size_t index) {
    nearest = std::min(nearest, SquaredDistance(goal, palette.colours[index]));
  });
  float lack = std::clamp((std::sqrt(nearest) - 0.01f) / 0.03f, 0.0f, 1.0f);
  float boost = 1 + (tuning.chromaBoost - 1) * lack;
  goal.a *= boost;
  goal.b *= boost;
  return goal;
}

Plan MakePlan(const Palette& palette, const Tuning& tuning, uint32_t rgb) {
  OkLab goal = RaisedGoal(palette, tuning, rgb);
  LinearRGB light = OkLabToLinear(goal);
  // The mixes worth trying are among the colours nearest to it.
  constexpr size_t kNear = 6;
  std::array<std::pair<float, size_t>, kNear> ranked;
  size_t near = 0;
  palette.ForEachNear(rgb, [&](size_t index) {
    float distance = SquaredDistance(goal, palette.colours[index]);
    if (near == kNear && distance >= ranked[kNear - 1].first) return;
    size_t at = near < kNear ? near++ : kNear - 1;
    for (; at > 0 && ranked[at - 1].first > distance; --at) ranked[at] = ranked[at - 1];
    ranked[at] = {distance, index};
  });

  float best = ranked[0].first;
  size_t darker = ranked[0].second, lighter = darker;
  int bestRatio = 0;
  float bestSpread = 0;
  for (size_t i = 0; i < near; ++i) {
    for (size_t j = i + 1; j < near; ++j) {
      size_t first = std::min(ranked[i].second, ranked[j].second);
      size_t second = std::max(ranked[i].second, ranked[j].second);
      // The share of the second colour whose light comes nearest to the
      // goal's, to start from.
      const LinearRGB &x = palette.linear[first], &y = palette.linear[second];
      LinearRGB toward{y.r - x.r, y.g - x.g, y.b - x.b};
      float length = toward.r * toward.r + toward.g * toward.g + toward.b * toward.b;
      float along =
          (light.r - x.r) * toward.r + (light.g - x.g) * toward.g + (light.b - x.b) * toward.b;
      int ratio = static_cast<int>(std::lround(std::clamp(along / length, 0.0f, 1.0f) * kTile));
      if (ratio <= 0 || ratio >= kTile) continue;  // one colour alone, tried already
      float spreadCost = Spread(tuning, palette.colours[first], palette.colours[second]);
      float error = MixError(palette, goal, first, second, spreadCost, ratio, best);
      if (error < best)
        best = error, darker = first, lighter = second, bestRatio = ratio, bestSpread = spreadCost;
    }
  }
  // The best pair's share to one sixteenth, in the light the screen mixes.
  for (bool improved = bestRatio > 0; improved;) {
    improved = false;
    for (int ratio : {bestRatio - 1, bestRatio + 1}) {
      if (ratio <= 0 || ratio >= kTile) continue;
      float error = MixError(palette, goal, darker, lighter, bestSpread, ratio, best);
      if (error < best) best = error, bestRatio = ratio, improved = true;
    }
  }
  Plan plan{};
  for (int rank = 0; rank < kTile; ++rank)
    plan[static_cast<size_t>(rank)] = palette.numbers[rank < bestRatio ? lighter : darker];
  return plan;
}

struct Dither {
  Palette palette;
  Tuning tuning;
  std::unordered_map<uint32_t, Plan> plans;
  explicit Dither(ColourMode mode) : palette(mode), tuning(TuningFor(mode)) {}
};

// Made on first use: a terminal uses one.
Dither& DitherFor(ColourMode mode) {
  if (mode == ColourMode::kEight) {
    static Dither eight(mode);
    return eight;
  }
  if (mode == ColourMode::kSixteen) {
    static Dither sixteen(mode);
    return sixteen;
  }
  static Dither full(ColourMode::k256);
  return full;
}

}  // namespace

OkLab ToOkLab(uint32_t rgb) {
  return LinearToOkLab(ToLinear(rgb));
}

int PictureColour(ColourMode mode, uint32_t rgb, int x, int y) {
  rgb &= 0xffffff;
  switch (mode) {
    case ColourMode::kNone:
      return -1;
    case ColourMode::kDirect:
      // Direct-colour entries take the numbers below 8 as the basic palette.
      return rgb != 0 && rgb < 8 ? 8 : static_cast<int>(rgb);
    default:
      break;
  }
  Dither& dither = DitherFor(mode);
  auto found = dither.plans.find(rgb);
  if (found == dither.plans.end())
    found = dither.plans.emplace(rgb, MakePlan(dither.palette, dither.tuning, rgb)).first;
  return found->second[static_cast<size_t>(kBayer[y & 3][x & 3])];
}

uint32_t PictureColours(ColourMode mode, uint32_t rgb) {
  if (mode == ColourMode::kNone || mode == ColourMode::kDirect) return 0;
  // The tile's first rank takes the lighter colour of its mix, the last the
  // darker.
  return 1u << PictureColour(mode, rgb, 0, 0) | 1u << PictureColour(mode, rgb, 0, 3);
}

OkLab HalfMix(const OkLab& x, const OkLab& y) {
  return LinearToOkLab((OkLabToLinear(x) + OkLabToLinear(y)) * 0.5f);
}

OkLab PictureGoal(ColourMode mode, uint32_t rgb) {
  const Dither& dither = DitherFor(mode);
  return RaisedGoal(dither.palette, dither.tuning, rgb & 0xffffff);
}

uint32_t ColourRGB(ColourMode mode, int colour) {
  if (mode == ColourMode::kDirect) return static_cast<uint32_t>(colour) & 0xffffff;
  if (colour < 0 || colour > 255) return 0;
  if (colour < 16) return kBasic[colour];
  if (colour < 232) {
    int n = colour - 16;
    return static_cast<uint32_t>(kCubeLevels[n / 36] << 16 | kCubeLevels[n / 6 % 6] << 8 |
                                 kCubeLevels[n % 6]);
  }
  return static_cast<uint32_t>(8 + 10 * (colour - 232)) * 0x010101u;
}
