// The same XML property list in each form a valid one may take on disk, for
// the tests that must read every one of them alike.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace support {

// UTF-16 of an ASCII text, little- or big-endian, with or without a
// byte-order mark.
inline std::string UTF16(const std::string& ascii, bool bigEndian, bool bom) {
  std::string out;
  if (bom) out += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : ascii) {
    out += bigEndian ? '\0' : c;
    out += bigEndian ? c : '\0';
  }
  return out;
}

// An ASCII list whose declaration says UTF-8, by name: with a UTF-8
// byte-order mark, in UTF-16 (both byte orders, with a mark or only as its
// declaration says), and grown past `largeBytes` by a long string.
inline std::vector<std::pair<std::string, std::string>> TextForms(const std::string& xml,
                                                                  size_t largeBytes) {
  std::string declared16 = xml;
  size_t encoding = declared16.find("UTF-8");
  if (encoding != std::string::npos) declared16.replace(encoding, 5, "UTF-16");
  std::string large = xml;
  large.insert(large.find("<dict>") + 6,
               "<key>Notes</key><string>" + std::string(largeBytes, 'n') + "</string>");
  return {
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + xml},
      {"UTF-16LE with a byte-order mark", UTF16(declared16, false, true)},
      {"UTF-16BE with a byte-order mark", UTF16(declared16, true, true)},
      {"UTF-16LE as its declaration says", UTF16(declared16, false, false)},
      {"UTF-16BE as its declaration says", UTF16(declared16, true, false)},
      {"above " + std::to_string(largeBytes >> 10) + " KB", large},
  };
}

}  // namespace support
