// Packs "major[.minor[.bugfix]][stage revision]", where major is 0-99, minor
// and bug-fix 0-9, stage one of d, a, b, fc and revision 0-255.
#include "VersionNumber.h"

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Up to maxDigits digits at i; false when there are none or too many.
bool ReadNumber(std::string_view text, size_t& i, size_t maxDigits, unsigned& value) {
  size_t start = i;
  value = 0;
  while (i < text.size() && IsDigit(text[i])) {
    if (i - start == maxDigits) return false;
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
    ++i;
  }
  return i > start;
}

}  // namespace

UInt32 __CFPackVersionNumber(std::string_view text) {
  size_t i = 0;
  unsigned major, minor = 0, bugFix = 0;
  if (!ReadNumber(text, i, 2, major)) return 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!ReadNumber(text, i, 1, minor)) return 0;
    if (i < text.size() && text[i] == '.') {
      ++i;
      if (!ReadNumber(text, i, 1, bugFix)) return 0;
    }
  }
  UInt32 stage = 0x80;
  unsigned revision = 0;
  if (i < text.size()) {
    std::string_view rest = text.substr(i);
    if (rest.substr(0, 2) == "fc") {
      stage = 0x80;
      i += 2;
    } else if (rest[0] == 'd') {
      stage = 0x20;
      ++i;
    } else if (rest[0] == 'a') {
      stage = 0x40;
      ++i;
    } else if (rest[0] == 'b') {
      stage = 0x60;
      ++i;
    } else {
      return 0;
    }
    if (!ReadNumber(text, i, 3, revision) || revision > 255) return 0;
  }
  if (i != text.size()) return 0;
  UInt32 majorBCD = (major / 10) << 4 | (major % 10);
  return majorBCD << 24 | minor << 20 | bugFix << 16 | stage << 8 | revision;
}
