// A package's texts: their paragraphs flowed.
#include "PackageText.h"

#include <vector>

namespace {

const size_t kMaxTextBytes = size_t{256} * 1024;

// The length of the well-formed UTF-8 sequence at `at`, or 0.
size_t SequenceLength(const std::string& text, size_t at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char first = byte(at);
  if (first < 0x80) return 1;
  // 0xC0 and 0xC1 fall to 0 with the continuation bytes: they could only begin an overlong form of
  // an ASCII character.
  size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 0;
  if (length == 0 || first > 0xF4 || at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  unsigned char second = byte(at + 1);
  // Only sequences of two or more bytes get here, so the second byte exists. It rules out overlong
  // forms (after E0 and F0), surrogates (after ED) and values past U+10FFFF (after F4).
  if ((first == 0xE0 && second < 0xA0) || (first == 0xED && second >= 0xA0) ||
      (first == 0xF0 && second < 0x90) || (first == 0xF4 && second >= 0x90))
    return 0;
  return length;
}

std::string CleanUTF8(const std::string& text) {
  std::string clean;
  for (size_t at = 0; at < text.size();) {
    size_t length = SequenceLength(text, at);
    if (length == 0) {
      // One mark and one step per bad byte, so the scan picks up again at the next good character:
      // E2 80 41 gives two U+FFFD and then "A".
      clean += "\xEF\xBF\xBD";
      ++at;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(text[at]);
    // A carriage return is dropped, which turns CR LF into LF; any other control character but
    // newline and tab becomes a blank.
    if (length == 1 && c < 0x20 && c != '\n' && c != '\t') {
      if (c != '\r') clean += ' ';
    } else {
      clean.append(text, at, length);
    }
    at += length;
  }
  return clean;
}

// The blank after the mark counts: "- item" starts a line, "-5 degrees" is joined to the line
// before.
bool StartsOwnLine(const std::string& line) {
  if (line.empty()) return false;
  if (line[0] == ' ' || line[0] == '\t') return true;
  return line.rfind("- ", 0) == 0 || line.rfind("* ", 0) == 0 ||
         line.rfind("\xE2\x80\xA2 ", 0) == 0;
}

}  // namespace

std::string FlowText(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // With <=, a start equal to the size still yields a last, empty line; the next step goes past
  // the size and ends the loop.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string flowed;
  bool inParagraph = false;
  for (const std::string& line : lines) {
    if (line.empty()) {
      // Only the first blank line after a paragraph adds the break, so "a\nb\n- c\n\n\nd" becomes
      // "a b\n- c\n\nd", and blank lines at the top add nothing.
      flowed += inParagraph ? "\n\n" : "";
      inParagraph = false;
      continue;
    }
    if (inParagraph) flowed += StartsOwnLine(line) ? "\n" : " ";
    flowed += line;
    inParagraph = true;
  }
  return flowed;
}

std::string PackageText(std::string bytes) {
  if (bytes.size() > kMaxTextBytes) return std::string();
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  // Cleaning comes first: a blank line of a CR LF file would otherwise still hold its "\r" and not
  // end the paragraph.
  return FlowText(CleanUTF8(bytes));
}
