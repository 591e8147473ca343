// Half-block cells chosen row by row for the least error and bytes: a
// dynamic programme over the colours the terminal is left in.
#include "backends/terminal/BlockChoice.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

// The glyphs' bytes in UTF-8.
constexpr float kBlockBytes = 3, kBlankBytes = 1;
// The error of a half drawn in a colour its sample's dither does not use.
constexpr float kOther = 100;
// The cost of a state no way reaches.
constexpr float kUnreached = 1e30f;

// The error a byte is worth (Error's units: 0.03 is a difference of
// lightness of 0.1, plain to see between two colours side by side, small
// beside the distance between two of a small palette's colours).
constexpr float kWeight = 0.03f;
// How much of what a cell misses of its colour from afar is added to the
// next cell's goal, and to the goal of the cell below.
constexpr float kCarry = 0.4f, kDown = 0.2f;
// How much each half's own error counts beside the cell's from afar: enough
// that a cell's halves follow an edge where the picture has one, not so much
// that a colour between two of the palette's is drawn as the nearer alone.
constexpr float kDetail = 0.1f;

// The error of showing one colour for another: a difference of lightness
// counts three times a difference of hue, for it shows most (a navy drawn
// as a bright blue is far from it).
float Error(const OkLab& x, const OkLab& y) {
  float dL = x.L - y.L;
  return SquaredDistance(x, y) + 2 * dL * dL;
}

OkLab Mean(const OkLab& x, const OkLab& y) {
  return {(x.L + y.L) / 2, (x.a + y.a) / 2, (x.b + y.b) / 2};
}

OkLab Plus(const OkLab& x, const OkLab& y, float k) {
  return {x.L + k * y.L, x.a + k * y.a, x.b + k * y.b};
}
OkLab Minus(const OkLab& x, const OkLab& y) {
  return {x.L - y.L, x.a - y.a, x.b - y.b};
}

enum Glyph : uint8_t { kUpper, kLower, kFull, kBlank };

// The way to each state (a foreground and a background) at a cell.
struct Step {
  uint8_t from;  // the state after the cell before
  Glyph glyph;
};

}  // namespace

std::vector<BlockCell> ChooseBlocks(const std::vector<OkLab>& palette, const ColourCosts& costs,
                                    const std::vector<BlockSample>& samples, int columns,
                                    int rows) {
  const int n = static_cast<int>(palette.size());
  const int states = n * n;
  std::vector<BlockCell> cells(static_cast<size_t>(columns) * static_cast<size_t>(rows));
  if (n == 0 || n > ColourCosts::kMost || columns <= 0 || rows <= 0) return cells;
  // What a cell of two colours shows from afar: their light mixed.
  std::vector<OkLab> mixes;
  mixes.reserve(static_cast<size_t>(states));
  for (int f = 0; f < n; ++f)
    for (int b = 0; b < n; ++b) mixes.push_back(HalfMix(palette[f], palette[b]));
  // What a cell of a glyph in the colours of state s shows from afar.
  auto shown = [&](Glyph glyph, int s) -> const OkLab& {
    return glyph == kFull    ? palette[static_cast<size_t>(s / n)]
           : glyph == kBlank ? palette[static_cast<size_t>(s % n)]
                             : mixes[static_cast<size_t>(s)];
  };
  // The costs of the ways to each state after the cell before (cost) and
  // after this one (next); a state no way reaches costs kUnreached. The
  // states listed in reached and nextReached are the others.
  std::vector<float> cost(static_cast<size_t>(states), kUnreached), next(cost.size(), kUnreached);
  std::vector<int> rowStates, reached, nextReached;
  rowStates.reserve(cost.size());
  reached.reserve(cost.size());
  nextReached.reserve(cost.size());
  std::vector<OkLab> missed(cost.size()), nextMissed(missed.size());
  std::vector<Step> steps(static_cast<size_t>(columns) * cost.size());
  std::vector<Step> path(static_cast<size_t>(columns));    // the row's states and glyphs
  std::vector<OkLab> below(static_cast<size_t>(columns));  // what the row above missed
  int start = -1;                                          // the state the row before ended in
  for (int row = 0; row < rows; ++row) {
    const BlockSample* upper = samples.data() + static_cast<size_t>(row) * 2 * columns;
    const BlockSample* lower = upper + columns;
    // The colours the row may be in: those some half of it may be drawn in,
    // and those the row before left. A change to any other would cost bytes
    // for a colour no cell shows.
    uint32_t rowColours = start >= 0 ? 1u << (start / n) | 1u << (start % n) : 0;
    for (int col = 0; col < columns; ++col) rowColours |= upper[col].colours | lower[col].colours;
    if ((rowColours & ((1u << n) - 1)) == 0) rowColours = ~0u;
    rowStates.clear();
    for (int f = 0; f < n; ++f)
      for (int b = 0; b < n; ++b)
        if ((rowColours >> f & 1) != 0 && (rowColours >> b & 1) != 0)
          rowStates.push_back(f * n + b);
    // Before the first cell: the state the row before left, every other one
    // a change away from it.
    for (int s : reached) cost[static_cast<size_t>(s)] = kUnreached;
    for (int s : nextReached) next[static_cast<size_t>(s)] = kUnreached;
    nextReached.clear();
    reached = rowStates;
    for (int s : rowStates) {
      int f = s / n, b = s % n;
      float bytes = costs.both[f][b];
      if (start >= 0) {
        int f0 = start / n, b0 = start % n;
        bytes = f == f0 && b == b0 ? 0
                : f == f0          ? costs.background[b]
                : b == b0          ? costs.foreground[f]
                                   : bytes;
      }
      cost[static_cast<size_t>(s)] = kWeight * bytes;
      missed[static_cast<size_t>(s)] = OkLab{};
    }
    for (int col = 0; col < columns; ++col) {
      // The cheapest state to come from for each background, foreground,
      // and of all.
      std::array<int, ColourCosts::kMost> bestForBackground, bestForForeground;
      bestForBackground.fill(-1);
      bestForForeground.fill(-1);
      int best = -1;
      for (int s : reached) {
        int f = s / n, b = s % n;
        float c = cost[static_cast<size_t>(s)];
        int& forBackground = bestForBackground[static_cast<size_t>(b)];
        int& forForeground = bestForForeground[static_cast<size_t>(f)];
        if (forBackground < 0 || c < cost[static_cast<size_t>(forBackground)]) forBackground = s;
        if (forForeground < 0 || c < cost[static_cast<size_t>(forForeground)]) forForeground = s;
        if (best < 0 || c < cost[static_cast<size_t>(best)]) best = s;
      }
      // Each half's error in each colour, and the cell's goal from afar.
      std::array<float, ColourCosts::kMost> up{}, low{};
      for (int k = 0; k < n; ++k) {
        up[k] = kDetail * Error(upper[col].colour, palette[k]) +
                (upper[col].colours >> k & 1 ? 0 : kOther);
        low[k] = kDetail * Error(lower[col].colour, palette[k]) +
                 (lower[col].colours >> k & 1 ? 0 : kOther);
      }
      OkLab whole = Plus(Mean(upper[col].colour, lower[col].colour), below[col], kDown);
      Step* step = steps.data() + static_cast<size_t>(col) * cost.size();
      // A state neither of whose colours either half may be drawn in costs
      // two halves' kOther at least, far more than any change of colour:
      // no row's cheapest way passes through it, so it is left unreached.
      uint32_t usable = upper[col].colours | lower[col].colours;
      if (usable == 0) usable = ~0u;
      for (int s : nextReached) next[static_cast<size_t>(s)] = kUnreached;
      nextReached.clear();
      for (int s : rowStates) {
        int f = s / n, b = s % n;
        if ((usable >> f & 1) == 0 && (usable >> b & 1) == 0) continue;
        int from = s;
        float reach = cost[static_cast<size_t>(s)];
        auto consider = [&](int state, float bytes) {
          if (state < 0) return;
          float c = cost[static_cast<size_t>(state)] + kWeight * bytes;
          if (c < reach) reach = c, from = state;
        };
        consider(bestForBackground[static_cast<size_t>(b)], costs.foreground[f]);
        consider(bestForForeground[static_cast<size_t>(f)], costs.background[b]);
        consider(best, costs.both[f][b]);
        OkLab goal = Plus(whole, missed[static_cast<size_t>(from)], kCarry);
        float two = Error(goal, mixes[static_cast<size_t>(s)]);
        float options[4] = {two + up[f] + low[b] + kWeight * kBlockBytes,
                            two + up[b] + low[f] + kWeight * kBlockBytes,
                            Error(goal, palette[f]) + up[f] + low[f] + kWeight * kBlockBytes,
                            Error(goal, palette[b]) + up[b] + low[b] + kWeight * kBlankBytes};
        Glyph glyph = kUpper;
        for (Glyph g : {kLower, kFull, kBlank})
          if (options[g] < options[glyph]) glyph = g;
        next[static_cast<size_t>(s)] = reach + options[glyph];
        nextMissed[static_cast<size_t>(s)] = Minus(goal, shown(glyph, s));
        step[s] = {static_cast<uint8_t>(from), glyph};
        nextReached.push_back(s);
      }
      cost.swap(next);
      missed.swap(nextMissed);
      reached.swap(nextReached);
    }
    // The row's cells, back from its cheapest end.
    int s = reached.empty() ? 0 : reached.front();
    for (int t : reached)
      if (cost[static_cast<size_t>(t)] < cost[static_cast<size_t>(s)]) s = t;
    start = s;
    BlockCell* out = cells.data() + static_cast<size_t>(row) * columns;
    for (int col = columns - 1; col >= 0; --col) {
      const Step& step = steps[static_cast<size_t>(col) * cost.size() + static_cast<size_t>(s)];
      static constexpr wchar_t kGlyphs[4] = {kUpperHalf, kLowerHalf, kFullBlock, L' '};
      out[col] = {kGlyphs[step.glyph], s / n, s % n};
      path[static_cast<size_t>(col)] = {static_cast<uint8_t>(s), step.glyph};
      s = step.from;
    }
    // What each cell missed, for the cell below: the row again as the
    // programme saw it.
    OkLab along{};
    for (int col = 0; col < columns; ++col) {
      OkLab goal =
          Plus(Plus(Mean(upper[col].colour, lower[col].colour), below[col], kDown), along, kCarry);
      along = Minus(
          goal, shown(path[static_cast<size_t>(col)].glyph, path[static_cast<size_t>(col)].from));
      below[col] = along;
    }
  }
  return cells;
}
