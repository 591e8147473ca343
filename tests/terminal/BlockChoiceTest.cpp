// A picture in 8 or 16 colours is drawn in as few changes of colour as its
// regions need: each cell's glyph and colours are chosen for the bytes they
// cost as well as for their error.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "backends/terminal/BlockChoice.h"

namespace {

// xterm-16color's: "ESC [ 3n m" or "ESC [ 9n m", "ESC [ 4n m" or "ESC [ 10n m",
// both in one sequence.
ColourCosts SixteenColourCosts() {
  ColourCosts costs;
  for (int f = 0; f < 16; ++f) {
    costs.foreground[f] = 5;
    costs.background[f] = f < 8 ? 5 : 6;
    for (int b = 0; b < 16; ++b) costs.both[f][b] = b < 8 ? 8 : 9;
  }
  return costs;
}

std::vector<OkLab> SixteenColours() {
  std::vector<OkLab> palette;
  palette.reserve(16);
  for (int colour = 0; colour < 16; ++colour)
    palette.push_back(ToOkLab(ColourRGB(ColourMode::kSixteen, colour)));
  return palette;
}

BlockSample SampleOf(uint32_t rgb) {
  return {PictureGoal(ColourMode::kSixteen, rgb), PictureColours(ColourMode::kSixteen, rgb)};
}

// The picture of `rows` rows of samples (two a row of cells) as they are
// given, each an RGB.
std::vector<BlockSample> Samples(const std::vector<std::vector<uint32_t>>& rows) {
  std::vector<BlockSample> samples;
  for (const auto& row : rows)
    for (uint32_t rgb : row) samples.push_back(SampleOf(rgb));
  return samples;
}

int UpperColour(const BlockCell& cell) {
  return cell.glyph == kUpperHalf || cell.glyph == kFullBlock ? cell.foreground : cell.background;
}
int LowerColour(const BlockCell& cell) {
  return cell.glyph == kLowerHalf || cell.glyph == kFullBlock ? cell.foreground : cell.background;
}

// The colour sequences the writer sends for the cells, one after the other:
// one wherever a cell's colours differ from the cell's before (the first
// cell's always).
int Changes(const std::vector<BlockCell>& cells) {
  int changes = 0;
  for (size_t i = 0; i < cells.size(); ++i)
    changes += i == 0 || cells[i].foreground != cells[i - 1].foreground ||
               cells[i].background != cells[i - 1].background;
  return changes;
}

TEST(BlockChoice, FlatRegionsChangeColourOnlyWhereTheRegionsDo) {
  const uint32_t black = 0x000000, blue = 0x0000ee, red = 0xcd0000, white = 0xffffff;
  std::vector<uint32_t> bands;  // four cells each of black, blue, red
  for (uint32_t rgb : {black, blue, red}) bands.insert(bands.end(), 4, rgb);
  std::vector<uint32_t> blues(12, blue), whites(12, white);
  // A row of three bands, then a row whose cells are blue over white, then
  // the bands again.
  std::vector<BlockCell> cells =
      ChooseBlocks(SixteenColours(), SixteenColourCosts(),
                   Samples({bands, bands, blues, whites, bands, bands}), 12, 3);
  ASSERT_EQ(cells.size(), 36u);
  const std::vector<std::vector<uint32_t>> expected[] = {
      {bands, bands}, {blues, whites}, {bands, bands}};
  for (size_t i = 0; i < cells.size(); ++i) {
    SCOPED_TRACE("cell " + std::to_string(i));
    size_t row = i / 12, col = i % 12;
    EXPECT_EQ(ColourRGB(ColourMode::kSixteen, UpperColour(cells[i])), expected[row][0][col]);
    EXPECT_EQ(ColourRGB(ColourMode::kSixteen, LowerColour(cells[i])), expected[row][1][col]);
  }
  // Three bands need three colours set in each row of them, and the row
  // of two colours one change.
  EXPECT_LE(Changes(cells), 7);
}

TEST(BlockChoice, ANavyRowIsBlueAndBlackInFewChanges) {
  const uint32_t navy = 0x202c5e;
  std::vector<uint32_t> row(55, navy);
  std::vector<BlockCell> cells =
      ChooseBlocks(SixteenColours(), SixteenColourCosts(), Samples({row, row}), 55, 1);
  std::set<int> colours;
  for (const BlockCell& cell : cells) colours.insert({UpperColour(cell), LowerColour(cell)});
  // Neither black alone nor blue alone: the navy is their mix.
  EXPECT_EQ(colours, (std::set<int>{0, 4}));
  // A dither's pattern changes colour every cell or two.
  EXPECT_LE(Changes(cells), 5);
}

}  // namespace
