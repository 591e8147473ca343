// Inputs of several parts, each but the last ended by a line "--8<--".
#pragma once

#include <string_view>

// The next part of the input, and the rest after its end line.
inline std::string_view FuzzPart(std::string_view& rest) {
  constexpr std::string_view kCut = "\n--8<--\n";
  size_t cut = rest.find(kCut);
  std::string_view part = rest.substr(0, cut);
  rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + kCut.size());
  return part;
}
