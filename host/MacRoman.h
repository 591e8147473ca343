// The Mac OS Roman 8-bit character set.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The Unicode code point of one Mac OS Roman byte (every byte has one).
char32_t MacRomanToUnicode(unsigned char byte);
// The Mac OS Roman byte of a code point; false when it has none.
bool UnicodeToMacRoman(char32_t codePoint, unsigned char& byte);
// Mac OS Roman bytes as UTF-8.
std::string MacRomanToUTF8(std::string_view bytes);

}  // namespace host
