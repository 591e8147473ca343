// The terminal itself: taking it over, giving it back on every way out (a
// normal end, SIGINT, SIGTERM, SIGHUP, a crash signal), and the colours it has.
#pragma once

#include <string>

#include "backends/terminal/Palette.h"

// Takes the terminal over (ncursesw on stdin/stdout), reading its terminfo
// entry once; false, with `why` saying what to do, when this process cannot
// show a screen here. The screen is drawn at the first refresh.
bool ScreenOpen(std::string* why);
// Gives the terminal back as it was; safe to call more than once.
void ScreenStop();

ColourMode ScreenColours();
// A terminal string without its padding marks ($<5>), which only a real
// tputs honours.
std::string Unpadded(const char* text);
// Whether the locale writes UTF-8, so that block characters can be drawn.
bool ScreenUtf8();

// A colour pair for two terminal colour numbers (Palette.h); 0 (the default
// pair) when the terminal has no colours or no pair is left.
int ColourPair(int foreground, int background);
// The two colours of a pair that ColourPair made; false for any other.
bool PairColours(int pair, int* foreground, int* background);
// Before each frame is drawn: starts the colour pairs afresh if they ran
// out, counting a new generation of them, so that pairs kept from before are
// made again.
void ScreenBeginFrame();
unsigned ColourPairGeneration();
