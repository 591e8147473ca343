// Texts measured in terminal columns: decoding, widths, wrapping and cutting.
#include "backends/terminal/TextColumns.h"

#include <wchar.h>

#include "Unicode.h"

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
    // Greedy filling, word by word; a word wider than the line is broken,
    // after its last '/' that fits where it has one (a path breaks between
    // its names), else where the line is full.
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
      size_t wordStart = line.size();
      for (wchar_t c : word) {
        int w = CharWidth(c);
        if (lineWidth + w > width && lineWidth > 0) {
          size_t slash = line.rfind(L'/');
          std::wstring rest;
          if (slash != std::wstring::npos && slash > wordStart && slash + 1 < line.size()) {
            rest = line.substr(slash + 1);
            line.resize(slash + 1);
          }
          lines.push_back(line);
          any = true;
          line = rest;
          lineWidth = TextWidth(rest);
          wordStart = 0;  // what moved is at least two columns short of a line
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
