// Texts measured in terminal columns: decoding, widths, wrapping and cutting.
#pragma once

#include <string>
#include <vector>

// The UTF-8 text as characters; a byte that does not decode becomes U+FFFD.
std::wstring DecodeUtf8(const std::string& text);
// Columns a character takes: 2 for wide ones, 0 for combining marks, 1 for
// anything unprintable (drawn as '?').
int CharWidth(wchar_t c);
int TextWidth(const std::wstring& text);
// Breaks a text into lines of at most `width` columns, at blanks where it can;
// a word wider than a line breaks after its last '/' that fits (a path between
// its names), else where the line is full. A newline always breaks.
std::vector<std::wstring> WrapText(const std::wstring& text, int width);
// The text cut to `width` columns, ending in an ellipsis when cut.
std::wstring FitText(const std::wstring& text, int width);
