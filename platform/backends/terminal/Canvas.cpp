// Drawing in cells: texts, paragraphs, frames, clipped to a rectangle.
#include "backends/terminal/Canvas.h"

#include <wchar.h>

#include <algorithm>

#include "Unicode.h"
#include "backends/terminal/Screen.h"

CellRect CellRect::Intersect(const CellRect& other) const {
  int newTop = std::max(top, other.top), newLeft = std::max(left, other.left);
  int newBottom = std::min(Bottom(), other.Bottom()), newRight = std::min(Right(), other.Right());
  return {newTop, newLeft, std::max(0, newBottom - newTop), std::max(0, newRight - newLeft)};
}

std::wstring DecodeUtf8(const std::string& text) {
  std::wstring out;
  for (size_t offset = 0; offset < text.size();)
    out.push_back(static_cast<wchar_t>(host::DecodeUTF8Lenient(text, offset)));
  return out;
}

int CharWidth(wchar_t c) {
  int width = wcwidth(c);
  return width < 0 ? 1 : width;
}

int TextWidth(const std::wstring& text) {
  int width = 0;
  for (wchar_t c : text) width += CharWidth(c);
  return width;
}

std::vector<std::wstring> WrapText(const std::wstring& text, int width) {
  std::vector<std::wstring> lines;
  if (width <= 0) return lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring paragraph = text.substr(start, end - start);
    // Greedy filling, word by word; a word wider than the line is broken.
    std::wstring line;
    int lineWidth = 0;
    size_t i = 0;
    bool any = false;
    while (i < paragraph.size()) {
      size_t wordEnd = paragraph.find(L' ', i);
      if (wordEnd == std::wstring::npos) wordEnd = paragraph.size();
      std::wstring word = paragraph.substr(i, wordEnd - i);
      int wordWidth = TextWidth(word);
      if (lineWidth > 0 && lineWidth + 1 + wordWidth > width) {
        lines.push_back(line);
        any = true;
        line.clear();
        lineWidth = 0;
      }
      if (lineWidth > 0) {
        line.push_back(L' ');
        ++lineWidth;
      }
      for (wchar_t c : word) {
        int w = CharWidth(c);
        if (lineWidth + w > width && lineWidth > 0) {
          lines.push_back(line);
          any = true;
          line.clear();
          lineWidth = 0;
        }
        line.push_back(c);
        lineWidth += w;
      }
      i = wordEnd + 1;
    }
    if (!line.empty() || !any) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::wstring FitText(const std::wstring& text, int width) {
  if (TextWidth(text) <= width) return text;
  std::wstring out;
  int used = 0;
  for (wchar_t c : text) {
    int w = CharWidth(c);
    if (used + w > width - 1) break;
    out.push_back(c);
    used += w;
  }
  if (width > 0) out.push_back(L'\u2026');
  return out;
}

// What to draw for a character the terminal's locale cannot write.
static wchar_t AsciiStandIn(wchar_t c) {
  switch (c) {
    case L'\u2500':
      return L'-';
    case L'\u2502':
      return L'|';
    case L'\u250c':
    case L'\u2510':
    case L'\u2514':
    case L'\u2518':
    case L'\u251c':
    case L'\u2524':
      return L'+';
    case L'\u2026':
      return L'~';
    default:
      return L'?';
  }
}

CellRect ScreenRect() {
  return {0, 0, LINES, COLS};
}

Canvas::Canvas(CellRect clip) : mClip(clip.Intersect(ScreenRect())) {}

void Canvas::Put(int row, int col, wchar_t c, Style style) {
  if (!mClip.Contains(row, col)) return;
  // Printable ASCII, most of what is drawn, takes one column everywhere.
  if (c < 0x20 || c >= 0x7f) {
    int width = wcwidth(c);
    if (width == 2 && !mClip.Contains(row, col + 1)) c = L' ';
    if (width < 0 || (c >= 0x80 && !ScreenUtf8())) c = AsciiStandIn(c);
  }
  wchar_t text[2] = {c, L'\0'};
  cchar_t cell;
  int pair = style.pair;
  setcchar(&cell, text, style.attributes, 0, &pair);
  mvadd_wch(row, col, &cell);
}

void Canvas::PutCells(int row, int col, const cchar_t* cells, int count) {
  if (row < mClip.top || row >= mClip.Bottom()) return;
  int first = std::max(col, mClip.left), last = std::min(col + count, mClip.Right());
  if (first >= last) return;
  mvadd_wchnstr(row, first, cells + (first - col), last - first);
}

int Canvas::Text(int row, int col, const std::wstring& text, Style style) {
  int at = col;
  for (wchar_t c : text) {
    int width = CharWidth(c);
    if (width == 0) continue;  // combining marks are not placed on their own
    Put(row, at, c, style);
    at += width;
  }
  return at - col;
}

void Canvas::Fill(const CellRect& rect, Style style) {
  CellRect area = rect.Intersect(mClip);
  for (int row = area.top; row < area.Bottom(); ++row)
    for (int col = area.left; col < area.Right(); ++col) Put(row, col, L' ', style);
}

void Canvas::Frame(const CellRect& rect, Style style) {
  if (rect.width < 2 || rect.height < 2) return;
  int bottom = rect.Bottom() - 1, right = rect.Right() - 1;
  for (int col = rect.left + 1; col < right; ++col) {
    Put(rect.top, col, L'\u2500', style);
    Put(bottom, col, L'\u2500', style);
  }
  for (int row = rect.top + 1; row < bottom; ++row) {
    Put(row, rect.left, L'\u2502', style);
    Put(row, right, L'\u2502', style);
  }
  Put(rect.top, rect.left, L'\u250c', style);
  Put(rect.top, right, L'\u2510', style);
  Put(bottom, rect.left, L'\u2514', style);
  Put(bottom, right, L'\u2518', style);
}

void Canvas::Paragraph(const CellRect& rect, const std::wstring& text, Style style) {
  Canvas inner(rect.Intersect(mClip));
  std::vector<std::wstring> lines = WrapText(text, rect.width);
  for (size_t i = 0; i < lines.size() && static_cast<int>(i) < rect.height; ++i)
    inner.Text(rect.top + static_cast<int>(i), rect.left, lines[i], style);
}
