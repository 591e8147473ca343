// The splash's colours in the terminal's palettes: nearest in OKLab and
// ordered-dithered over 4x4 tiles, so that a tile keeps the colour's hue and
// lightness where no single colour of the palette has them.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "backends/terminal/Palette.h"

namespace {

float Channel(uint32_t rgb, int shift) {
  float c = static_cast<float>((rgb >> shift) & 0xff) / 255.0f;
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float Encode(float linear) {
  float c = linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1 / 2.4f) - 0.055f;
  return std::round(std::clamp(c, 0.0f, 1.0f) * 255.0f);
}

// What a tile of the colour shows: its pixels' light mixed, as the eye mixes
// it from a distance; and the colours it is made of.
struct Tile {
  OkLab mixed;
  std::set<int> colours;
};

Tile TileOf(ColourMode mode, uint32_t rgb) {
  Tile tile;
  float r = 0, g = 0, b = 0;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      int colour = PictureColour(mode, rgb, x, y);
      tile.colours.insert(colour);
      uint32_t shown = ColourRGB(mode, colour);
      r += Channel(shown, 16) / 16, g += Channel(shown, 8) / 16, b += Channel(shown, 0) / 16;
    }
  }
  uint32_t average = static_cast<uint32_t>(Encode(r)) << 16 |
                     static_cast<uint32_t>(Encode(g)) << 8 | static_cast<uint32_t>(Encode(b));
  tile.mixed = ToOkLab(average);
  return tile;
}

float Hue(const OkLab& colour) {
  return std::atan2(colour.b, colour.a) * 180.0f / 3.14159265f;
}

float HueDifference(const OkLab& x, const OkLab& y) {
  float difference = std::fabs(Hue(x) - Hue(y));
  return difference > 180 ? 360 - difference : difference;
}

struct ColourCase {
  const char* name;
  uint32_t rgb;
};

const ColourCase kSplashColours[] = {
    {"NavySky", 0x202c5e},   {"DuskSky", 0x3f405e}, {"SunsetSky", 0xad7d57},
    {"Mountains", 0x6e5785}, {"Water", 0x223a56},   {"DeepWater", 0x112033},
    {"Moon", 0xf4e4b0},
};

const ColourMode kPalettes[] = {ColourMode::kEight, ColourMode::kSixteen, ColourMode::k256};

const char* Name(ColourMode mode) {
  return mode == ColourMode::kEight ? "8" : mode == ColourMode::kSixteen ? "16" : "256";
}

TEST(Palette, TilesKeepTheHueAndLightnessOfTheSplashsColours) {
  for (ColourMode mode : kPalettes) {
    for (const ColourCase& test : kSplashColours) {
      OkLab goal = ToOkLab(test.rgb);
      Tile tile = TileOf(mode, test.rgb);
      SCOPED_TRACE(std::string(test.name) + " in " + Name(mode) + " colours");
      EXPECT_NEAR(tile.mixed.L, goal.L, 0.08f);
      // Its hue stays in its family (blue does not turn grey, red or
      // magenta), where the colour has hue enough to tell.
      if (std::hypot(goal.a, goal.b) > 0.04f) {
        EXPECT_LT(HueDifference(tile.mixed, goal), 45.0f);
        EXPECT_GT(std::hypot(tile.mixed.a, tile.mixed.b), 0.02f);
      }
      // At most two colours a tile: a pattern, not noise.
      EXPECT_LE(tile.colours.size(), 2u);
    }
  }
}

TEST(Palette, ANavySkyIsBlueAndBlackInEightColours) {
  // The basic palette: black 0 and blue 4; no red, magenta or grey.
  EXPECT_EQ(TileOf(ColourMode::kEight, 0x202c5e).colours, (std::set<int>{0, 4}));
  // In 256 colours it is a blue of the cube among greys, not greys alone.
  bool blue = false;
  for (int colour : TileOf(ColourMode::k256, 0x3f405e).colours) {
    uint32_t rgb = ColourRGB(ColourMode::k256, colour);
    blue = blue || (rgb & 0xff) > ((rgb >> 16) & 0xff) + 20;
  }
  EXPECT_TRUE(blue);
}

TEST(Palette, ColoursThePaletteHasAreDrawnAlone) {
  for (auto [mode, colour] : {std::pair{ColourMode::k256, 67},
                              {ColourMode::k256, 244},
                              {ColourMode::k256, 16},
                              {ColourMode::kSixteen, 12},
                              {ColourMode::kEight, 1},
                              {ColourMode::kEight, 7}}) {
    EXPECT_EQ(TileOf(mode, ColourRGB(mode, colour)).colours, (std::set<int>{colour}))
        << Name(mode) << " " << colour;
  }
  // A grey takes greys only.
  for (int colour : TileOf(ColourMode::k256, 0x777777).colours) {
    uint32_t rgb = ColourRGB(ColourMode::k256, colour);
    EXPECT_EQ(rgb & 0xff, (rgb >> 16) & 0xff) << colour;
  }
  // 256 colours leave out the first sixteen, which themes change.
  for (const ColourCase& test : kSplashColours)
    for (int colour : TileOf(ColourMode::k256, test.rgb).colours) EXPECT_GE(colour, 16);
}

TEST(Palette, DirectColourIsTheColourItself) {
  EXPECT_EQ(PictureColour(ColourMode::kDirect, 0x202c5e, 3, 1), 0x202c5e);
  EXPECT_EQ(PictureColour(ColourMode::kDirect, 0x000000, 0, 0), 0);
  // Numbers below 8 are the basic palette in direct-colour entries.
  EXPECT_EQ(PictureColour(ColourMode::kDirect, 0x000005, 0, 0), 8);
  EXPECT_EQ(PictureColour(ColourMode::kNone, 0x202c5e, 0, 0), -1);
}

TEST(Palette, NumbersShowWhatXtermShows) {
  EXPECT_EQ(ColourRGB(ColourMode::kEight, 4), 0x0000eeu);
  EXPECT_EQ(ColourRGB(ColourMode::k256, 16), 0x000000u);
  EXPECT_EQ(ColourRGB(ColourMode::k256, 67), 0x5f87afu);
  EXPECT_EQ(ColourRGB(ColourMode::k256, 231), 0xffffffu);
  EXPECT_EQ(ColourRGB(ColourMode::k256, 232), 0x080808u);
  EXPECT_EQ(ColourRGB(ColourMode::k256, 255), 0xeeeeeeu);
}

}  // namespace
