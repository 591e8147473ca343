// Packs "major[.minor[.bugfix]][stage revision]": major 0-99 in binary-coded
// decimal, minor and bug-fix 0-15 in four bits each, stage one of d, a, b, fc
// and revision 0-255. Leading zeros count for nothing ("1.00.5" is 1.0.5);
// a number that does not fit its field leaves the whole text unpackable.
#include "VersionNumber.h"

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The digits at i, advancing past them; false when there are none or their
// value is above max.
bool ReadNumber(std::string_view text, size_t& i, unsigned max, unsigned& value) {
  size_t start = i;
  value = 0;
  while (i < text.size() && IsDigit(text[i])) {
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
    if (value > max) return false;
    ++i;
  }
  return i > start;
}

}  // namespace

UInt32 host::PackVersionNumber(std::string_view text) {
  size_t i = 0;
  unsigned major, minor = 0, bugFix = 0;
  if (!ReadNumber(text, i, 99, major)) return 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!ReadNumber(text, i, 15, minor)) return 0;
    if (i < text.size() && text[i] == '.') {
      ++i;
      if (!ReadNumber(text, i, 15, bugFix)) return 0;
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
    if (!ReadNumber(text, i, 255, revision)) return 0;
  }
  if (i != text.size()) return 0;
  UInt32 majorBCD = (major / 10) << 4 | (major % 10);
  return majorBCD << 24 | minor << 20 | bugFix << 16 | stage << 8 | revision;
}
