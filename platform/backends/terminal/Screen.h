// The terminal itself: taking it over, giving it back on every way out (a
// normal end, SIGINT, SIGTERM, SIGHUP, a crash signal), and the colours it has.
#pragma once

#include <cstdint>
#include <string>

enum class ColourMode { kNone, kEight, kSixteen, k256, kDirect };

// Whether this process can show a screen here; `why` says why not.
bool TerminalUsable(std::string* why);

// Takes the terminal over (ncursesw on stdin/stdout). False when it cannot.
bool ScreenStart();
bool ScreenActive();
// Gives the terminal back as it was; safe to call more than once.
void ScreenStop();

ColourMode ScreenColours();
// Whether the locale writes UTF-8, so that block characters can be drawn.
bool ScreenUtf8();

// A colour pair for a foreground and background in 24-bit RGB, approximated
// to what the terminal has; 0 (the default pair) when it has no colours.
int ColourPair(uint32_t foreground, uint32_t background);
