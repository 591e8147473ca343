// The scrolling text's lines and scrolling keys.
#include "toolbox/ScrollingText.h"

#include <algorithm>
#include <cmath>

#include "Unicode.h"
#include "toolbox/Backend.h"
#include "toolbox/WindowModel.h"

namespace {

// Columns a character takes: East Asian wide characters two, combining marks
// none, the rest one.
int Columns(char32_t c) {
  // Besides combining marks, this covers the zero-width space, the joiners and the direction marks
  // from U+200B to U+200F.
  if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x200B && c <= 0x200F)) return 0;
  // Emoji from U+1F300 on count as two as well. U+4E2D, for example, falls in 0x2E80 to 0xA4CF and
  // takes two columns.
  if ((c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
      (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) ||
      (c >= 0x20000 && c <= 0x3FFFD))
    return 2;
  // A tab also ends up here and counts as a single column.
  return 1;
}

// A decoded character with its original bytes, so that lines are put together from the text as it
// was and never cut inside a character.
struct Character {
  std::string bytes;
  int columns;
  bool blank;
};

// One paragraph (no newline in it) broken into lines: a line ends before the
// character that would not fit, at the last blank before it where there is
// one; the blank it breaks at is dropped.
void WrapParagraph(std::string_view text, int columns, std::vector<std::string>& lines) {
  std::vector<Character> characters;
  for (size_t offset = 0; offset < text.size();) {
    size_t start = offset;
    char32_t c = host::DecodeUTF8Lenient(text, offset);
    characters.push_back(
        {std::string(text.substr(start, offset - start)), Columns(c), c == U' ' || c == U'\t'});
  }
  size_t begin = 0;
  while (begin < characters.size()) {
    int width = 0;
    size_t end = begin, lastBlank = std::string::npos;
    // A combining mark adds no width, so it still joins its base character on a line that is
    // already full.
    while (end < characters.size() && width + characters[end].columns <= columns) {
      if (characters[end].blank) lastBlank = end;
      width += characters[end].columns;
      ++end;
    }
    // Takes one character anyway, such as a wide one in a single column; otherwise begin would not
    // move and the loop would not end.
    if (end == begin) end = begin + 1;  // a character wider than the line
    size_t next = end;
    // The line stopped inside a word, so it goes back to the last blank. "hello world" in 8
    // columns stops before the "r", returns to the blank at 5, and gives "hello" and "world". A
    // blank at the very start does not count, since breaking there would give an empty line.
    if (end < characters.size() && !characters[end].blank && lastBlank != std::string::npos &&
        lastBlank > begin) {
      end = lastBlank;
      next = lastBlank + 1;
    } else if (end < characters.size() && characters[end].blank) {
      next = end + 1;
    }
    std::string line;
    for (size_t i = begin; i < end; ++i) line += characters[i].bytes;
    lines.push_back(line);
    begin = next;
  }
}

void ScrollTo(ControlRef control, SInt32 value, OSStatus* status) {
  // Clamping comes before the comparison, so a page that overshoots still moves to the end; only a
  // key that changes nothing beeps.
  value = std::clamp(value, control->minimum, control->maximum);
  if (value == control->value) {
    CurrentBackend().Beep();
    *status = eventNotHandledErr;
    return;
  }
  control->value = value;
  *status = noErr;
  NoteWindowChanged(control->window);
}

}  // namespace

std::vector<std::string> WrapLines(const std::string& text, int columns) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    std::string_view paragraph(text.data() + start,
                               (end == std::string::npos ? text.size() : end) - start);
    // Lines ending in CR LF lose the CR, which would otherwise take up a column.
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    if (paragraph.empty()) {
      // An empty line counts only if a newline ends it: "a\n\nb" gives three lines, "a\n" one and
      // an empty text none.
      if (end != std::string::npos) lines.emplace_back();
    } else {
      WrapParagraph(paragraph, std::max(1, columns), lines);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

namespace {

int FrameColumns(ControlRef control) {
  // One column fewer than the frame's width holds, but at least one even for a tiny frame.
  return std::max(1, (control->frame.right - control->frame.left) / kNominalCharacterWidth - 1);
}

int FrameLines(ControlRef control) {
  return std::max(1, (control->frame.bottom - control->frame.top) / kNominalLineHeight);
}

}  // namespace

int ScrollingTextColumns(ControlRef control) {
  // Zero in shownColumns means that no page size has been set, and the frame decides.
  return control->shownColumns > 0 ? control->shownColumns : FrameColumns(control);
}

std::vector<std::string> ScrollingTextLines(ControlRef control) {
  return WrapLines(control->text, ScrollingTextColumns(control));
}

int ScrollingTextPageLines(ControlRef control) {
  return control->shownLines > 0 ? control->shownLines : FrameLines(control);
}

void SetScrollingTextPage(ControlRef control, int columns, int lines) {
  if (control == nullptr || control->kind != ViewKind::kScrollingText) return;
  // A page that matches the frame is stored as 0, so the control goes on following its frame.
  if (columns == FrameColumns(control) && lines == FrameLines(control)) columns = lines = 0;
  columns = std::max(0, columns);
  lines = std::max(0, lines);
  if (columns == control->shownColumns && lines == control->shownLines) return;
  SInt32 oldMaximum = control->maximum, oldValue = control->value;
  control->shownColumns = columns;
  control->shownLines = lines;
  UpdateScrollingTextRange(control);
  if (oldMaximum > 0)
    control->value = std::clamp(
        static_cast<SInt32>(std::lround(double(oldValue) * control->maximum / oldMaximum)),
        control->minimum, control->maximum);
  if (control->value != oldValue || control->maximum != oldMaximum)
    NoteWindowChanged(control->window);
}

void UpdateScrollingTextRange(ControlRef control) {
  SInt32 lines = static_cast<SInt32>(ScrollingTextLines(control).size());
  control->minimum = 0;
  // The last first line that still fills the page: 50 lines with 20 to a page give 30, and a text
  // that fits gives 0. This has to run again whenever the text or the page size changes.
  control->maximum = std::max<SInt32>(0, lines - ScrollingTextPageLines(control));
  control->value = std::clamp(control->value, control->minimum, control->maximum);
}

bool ScrollingTextKey(ControlRef control, const KeyPress& key, OSStatus* status) {
  // A page step keeps one line of the previous page in view, 19 for a page of 20, and is at least
  // 1 so that a one-line page still moves.
  SInt32 page = std::max(1, ScrollingTextPageLines(control) - 1);
  if (key.Is(KeyCode::kUp)) {
    ScrollTo(control, control->value - 1, status);
  } else if (key.Is(KeyCode::kDown)) {
    ScrollTo(control, control->value + 1, status);
  } else if (key.Is(KeyCode::kPageUp)) {
    ScrollTo(control, control->value - page, status);
  } else if (key.Is(KeyCode::kPageDown) || key.IsCharacter(U' ')) {
    ScrollTo(control, control->value + page, status);
  } else if (key.Is(KeyCode::kHome)) {
    ScrollTo(control, control->minimum, status);
  } else if (key.Is(KeyCode::kEnd)) {
    ScrollTo(control, control->maximum, status);
  } else {
    return false;
  }
  // True even when ScrollTo only beeped: at its end the text still takes the arrow key, which
  // therefore does not move the focus to another control.
  return true;
}
