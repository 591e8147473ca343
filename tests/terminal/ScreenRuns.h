// A screen line as tmux's capture-pane -e writes it, read back as runs of
// text that share their attributes: bold, reverse, underline and the colours.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace terminal_test {

// A colour as the line gives it: the terminal's default, one of the first
// sixteen (30-37, 90-97), a palette number (38;5;N) or RGB (38;2;R;G;B).
struct Colour {
  enum Kind { kDefault, kBasic, kPalette, kDirect } kind = kDefault;
  uint32_t value = 0;  // the colour's number, or its RGB
  bool operator==(const Colour& other) const { return kind == other.kind && value == other.value; }
};

struct StyledRun {
  std::string text;
  bool bold = false;
  bool reverse = false;
  bool underline = false;
  Colour foreground, background;
};

inline std::vector<StyledRun> StyledRuns(const std::string& line) {
  std::vector<StyledRun> runs;
  StyledRun current;
  auto flush = [&] {
    if (!current.text.empty()) runs.push_back(current);
    current.text.clear();
  };
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\x1b' || i + 1 >= line.size() || line[i + 1] != '[') {
      current.text += line[i];
      continue;
    }
    size_t end = line.find('m', i);
    if (end == std::string::npos) break;
    std::vector<int> codes;
    std::string list = line.substr(i + 2, end - i - 2);
    size_t at = 0;
    while (at <= list.size()) {
      size_t semicolon = list.find_first_of(";:", at);
      std::string part =
          list.substr(at, semicolon == std::string::npos ? std::string::npos : semicolon - at);
      codes.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
      if (semicolon == std::string::npos) break;
      at = semicolon + 1;
    }
    StyledRun next;
    next.bold = current.bold;
    next.reverse = current.reverse;
    next.underline = current.underline;
    next.foreground = current.foreground;
    next.background = current.background;
    for (size_t k = 0; k < codes.size(); ++k) {
      int code = codes[k];
      if (code == 38 || code == 48) {  // a colour, with its arguments
        Colour colour;
        if (k + 2 < codes.size() && codes[k + 1] == 5) {
          colour = {Colour::kPalette, static_cast<uint32_t>(codes[k + 2])};
          k += 2;
        } else if (k + 4 < codes.size() && codes[k + 1] == 2) {
          colour = {Colour::kDirect,
                    static_cast<uint32_t>(codes[k + 2] << 16 | codes[k + 3] << 8 | codes[k + 4])};
          k += 4;
        }
        (code == 38 ? next.foreground : next.background) = colour;
        continue;
      }
      if (code == 0) {
        next.bold = next.reverse = next.underline = false;
        next.foreground = next.background = Colour{};
      }
      if (code == 1) next.bold = true;
      if (code == 22) next.bold = false;
      if (code == 7) next.reverse = true;
      if (code == 27) next.reverse = false;
      if (code == 4) next.underline = true;
      if (code == 24) next.underline = false;
      if (code == 39) next.foreground = Colour{};
      if (code == 49) next.background = Colour{};
      if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97))
        next.foreground = {Colour::kBasic, static_cast<uint32_t>(code % 10 + (code >= 90 ? 8 : 0))};
      if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107))
        next.background = {Colour::kBasic,
                           static_cast<uint32_t>(code % 10 + (code >= 100 ? 8 : 0))};
    }
    if (next.bold != current.bold || next.reverse != current.reverse ||
        next.underline != current.underline || !(next.foreground == current.foreground) ||
        !(next.background == current.background)) {
      flush();
      current = next;
    }
    i = end;
  }
  flush();
  return runs;
}

// One cell of a line: its character and the attributes it is drawn with.
struct ScreenCell {
  std::string glyph;  // UTF-8
  const StyledRun* run;
};

inline std::vector<ScreenCell> CellsOf(const std::vector<StyledRun>& runs) {
  std::vector<ScreenCell> cells;
  for (const StyledRun& run : runs) {
    for (size_t i = 0; i < run.text.size();) {
      unsigned char lead = static_cast<unsigned char>(run.text[i]);
      size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      cells.push_back({run.text.substr(i, length), &run});
      i += length;
    }
  }
  return cells;
}

// A cell of a picture: a half or full block, or a blank in a colour.
inline bool IsPictureCell(const ScreenCell& cell) {
  return cell.glyph == "\u2580" || cell.glyph == "\u2584" || cell.glyph == "\u2588" ||
         (cell.glyph == " " && cell.run->background.kind != Colour::kDefault);
}

// The colours of a picture cell's upper and lower halves.
inline std::pair<Colour, Colour> Halves(const ScreenCell& cell) {
  const StyledRun& run = *cell.run;
  if (cell.glyph == "\u2580") return {run.foreground, run.background};
  if (cell.glyph == "\u2584") return {run.background, run.foreground};
  if (cell.glyph == "\u2588") return {run.foreground, run.foreground};
  return {run.background, run.background};
}

inline std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

}  // namespace terminal_test
