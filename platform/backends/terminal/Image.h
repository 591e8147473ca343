// Pictures in block characters: each cell shows two pixels of the picture,
// the upper and the lower half ('▀' or '▄' over a background, '█' where the
// two are one colour).
#pragma once

#include <Carbon/Carbon.h>

#include "backends/terminal/Canvas.h"

// Draws the image scaled to the cells of `picture`, clipped to `view` and
// the canvas; its cells at that size are made once (CellMaps.h). Without colours (or without a
// UTF-8 locale) each cell is a character of a ramp from dark to light, in the terminal's own
// colour: shade blocks, or ASCII characters.
void DrawImage(Canvas& canvas, const CellRect& picture, const CellRect& view, CGImageRef image);
