// Version texts compared as people read them, with no limit on their
// numbers: numbers separated by '.', as many as there are ("1.0.6.1" is
// above "1.0.6", a missing one counts as 0), each by its value ("1.0.16" is
// above "1.0.6", "1.00.5" is "1.0.5"), blanks around the text ignored, and
// after the last number an optional stage and its revision ("2.1d1", "a",
// "b", "fc"), a pre-release below the release it leads to.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Version {
  std::vector<std::string> numbers;  // each without leading zeros; "" is 0
  int stage = 0;                     // 0 for a release, else below it: -4 d … -1 fc
  std::string revision;              // the stage's number, as the numbers
};

// False when the text is no version in that form.
bool ParseVersion(std::string_view text, Version* version);

// Below 0, 0 or above 0 as a is below, the same as or above b.
int CompareVersions(const Version& a, const Version& b);
