// Reading and comparing version texts field by field.
#include "Version.h"

namespace {

// Turns a version text into digit strings plus a stage rank, and orders two such results. Parsing
// strips leading zeros from each number, and the comparison depends on that: it goes by length
// first, then by characters. Numbers are never converted to integers, so long ones cannot
// overflow.
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The digits at i, advancing past them, without their leading zeros.
bool ReadNumber(std::string_view text, size_t& i, std::string* number) {
  size_t start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  // A number is required here, so "1..2" and "1." fail to parse.
  if (i == start) return false;
  std::string_view digits = text.substr(start, i - start);
  size_t first = digits.find_first_not_of('0');
  *number = first == std::string_view::npos ? std::string() : std::string(digits.substr(first));
  return true;
}

int CompareNumbers(const std::string& a, const std::string& b) {
  // Without leading zeros the longer number is the larger: "16" is above "6", though '1' sorts
  // before '6'.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace

bool ParseVersion(std::string_view text, Version* version) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
  *version = Version();
  size_t i = 0;
  for (;;) {
    std::string number;
    if (!ReadNumber(text, i, &number)) return false;
    version->numbers.push_back(number);
    if (i == text.size() || text[i] != '.') break;
    ++i;
  }
  if (i == text.size()) return true;
  static const struct {
    std::string_view mark;
    int stage;
  } kStages[] = {{"fc", -1}, {"d", -4}, {"a", -3}, {"b", -2}};
  for (const auto& stage : kStages) {
    if (text.substr(i, stage.mark.size()) != stage.mark) continue;
    i += stage.mark.size();
    version->stage = stage.stage;
    // A stage needs a revision that ends the text: "2.1d" and "2.1d1x" both fail, with the numbers
    // and stage already stored in the version.
    return ReadNumber(text, i, &version->revision) && i == text.size();
  }
  return false;
}

int CompareVersions(const Version& a, const Version& b) {
  size_t count = a.numbers.size() > b.numbers.size() ? a.numbers.size() : b.numbers.size();
  for (size_t i = 0; i < count; ++i) {
    // Stands in for a missing number; a parsed "0" is also empty, so "1.0" equals "1.0.0".
    const std::string empty;
    int order = CompareNumbers(i < a.numbers.size() ? a.numbers[i] : empty,
                               i < b.numbers.size() ? b.numbers[i] : empty);
    if (order != 0) return order;
  }
  // Reached only when all numbers match: "2.1d1" has -4 against 0 for "2.1", so it is below.
  if (a.stage != b.stage) return a.stage < b.stage ? -1 : 1;
  return CompareNumbers(a.revision, b.revision);
}
