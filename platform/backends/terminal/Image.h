// Pictures in half-block characters: each cell shows two pixels of the
// terminal's scale, the upper as the foreground of '▀', the lower as its
// background.
#pragma once

#include <Carbon/Carbon.h>

#include "backends/terminal/Canvas.h"

// Draws the image from the view's top left corner, clipped to the view: at
// the fixed terminal scale, or fitted to the view when `scaleToFit`. Without
// colours or a UTF-8 locale the picture's place is shown as a plain frame.
void DrawImage(Canvas& canvas, const CellRect& view, CGImageRef image, bool scaleToFit);
// Forgets the cached samplings of images that were not drawn since the last
// call, so that the images can go.
void ForgetUndrawnImages();
