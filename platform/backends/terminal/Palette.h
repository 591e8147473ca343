// The colours a terminal has, and the one it shows for a picture's colour:
// the nearest in OKLab, ordered-dithered where the palette is coarse, so
// that a navy sky stays navy in 8, 16 and 256 colours.
#pragma once

#include <cstdint>

enum class ColourMode { kNone, kEight, kSixteen, k256, kDirect };

struct OkLab {
  float L = 0, a = 0, b = 0;
};

// A 24-bit sRGB colour (0xRRGGBB) in OKLab.
OkLab ToOkLab(uint32_t rgb);
float SquaredDistance(const OkLab& x, const OkLab& y);
// Two colours' light mixed half and half: what the two halves of a cell
// show from afar.
OkLab HalfMix(const OkLab& x, const OkLab& y);

// The terminal colour number that shows `rgb` at pixel (x, y) of a picture:
// in 8, 16 and 256 colours chosen by ordered dithering over the colours
// nearest in OKLab, so that the pixels of a 4x4 tile average to `rgb`; in
// direct colour the colour itself. -1 without colours.
int PictureColour(ColourMode mode, uint32_t rgb, int x, int y);

// The colours of a palette of 8 or 16 that PictureColour dithers `rgb` to
// (one or two), a bit for each colour number.
uint32_t PictureColours(ColourMode mode, uint32_t rgb);

// The colour in OKLab that a picture's `rgb` is matched to in a palette of 8,
// 16 or 256 colours: its chroma raised where the palette lacks it, or a
// desaturated navy finds its nearest in the greys.
OkLab PictureGoal(ColourMode mode, uint32_t rgb);

// What a colour number shows, as xterm shows it by default: the first 16,
// the 6x6x6 cube and the grey ramp; in direct colour the number is the RGB.
uint32_t ColourRGB(ColourMode mode, int colour);
