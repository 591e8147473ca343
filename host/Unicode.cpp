// UTF-8 and UTF-16 conversions, strict about malformed input.
#include "Unicode.h"

// Checks, decodes and counts UTF-8, and converts UTF-16 to it. UTF8SequenceLength holds the rules
// of well-formedness: ValidUTF8Prefix walks a text by the lengths it returns, and
// DecodeUTF8Lenient asks it before handing over to DecodeUTF8, which does not test continuation
// bytes itself. UTF16ToUTF8 joins surrogate pairs and writes each code point through AppendUTF8.
// No state is kept between calls; the caller's offset carries the position.
size_t host::UTF8SequenceLength(std::string_view bytes, size_t offset) {
  if (offset >= bytes.size()) return 0;
  auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = byte(offset);
  size_t remaining = bytes.size() - offset;
  if (lead < 0x80) return 1;
  auto continuation = [&](size_t i) { return (byte(offset + i) & 0xC0) == 0x80; };
  // C0 and C1 could only begin overlong forms of ASCII, so they fall through to the final 0, as
  // stray continuation bytes do.
  if (lead >= 0xC2 && lead <= 0xDF) return remaining >= 2 && continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (remaining < 3 || !continuation(1) || !continuation(2)) return 0;
    unsigned char second = byte(offset + 1);
    if (lead == 0xE0 && second < 0xA0) return 0;   // overlong
    // ED A0 80 would decode to 0xD800, the first surrogate.
    if (lead == 0xED && second >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (remaining < 4 || !continuation(1) || !continuation(2) || !continuation(3)) return 0;
    unsigned char second = byte(offset + 1);
    if (lead == 0xF0 && second < 0x90) return 0;   // overlong
    if (lead == 0xF4 && second >= 0x90) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

size_t host::ValidUTF8Prefix(std::string_view bytes) {
  size_t offset = 0;
  while (offset < bytes.size()) {
    if (static_cast<unsigned char>(bytes[offset]) < 0x80) {  // most of a text
      ++offset;
      continue;
    }
    size_t length = host::UTF8SequenceLength(bytes, offset);
    if (length == 0) break;
    offset += length;
  }
  return offset;
}

bool host::IsValidUTF8(std::string_view bytes) {
  return host::ValidUTF8Prefix(bytes) == bytes.size();
}

// The offset must lie inside the bytes, since the lead is read before any length check.
char32_t host::DecodeUTF8(std::string_view bytes, size_t& offset) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = byte(offset);
  size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // A sequence cut off by the end uses up the rest, so a caller's loop still finishes.
  if (offset + length > bytes.size()) {
    offset = bytes.size();
    return 0xFFFD;
  }
  char32_t value = length == 1   ? lead
                   : length == 2 ? (lead & 0x1F)
                   : length == 3 ? (lead & 0x0F)
                                 : (lead & 0x07);
  // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
  for (size_t i = 1; i < length; ++i) value = (value << 6) | (byte(offset + i) & 0x3F);
  offset += length;
  return value;
}

char32_t host::DecodeUTF8Lenient(std::string_view bytes, size_t& offset) {
  if (host::UTF8SequenceLength(bytes, offset) == 0) {
    ++offset;
    return 0xFFFD;
  }
  return host::DecodeUTF8(bytes, offset);
}

void host::AppendUTF8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

size_t host::CountCodePoints(std::string_view utf8) {
  size_t count = 0;
  // Continuation bytes are skipped, so each sequence counts once, by its lead.
  for (char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

size_t host::CountUTF16Units(std::string_view utf8) {
  size_t count = 0;
  for (char c : utf8) {
    auto byte = static_cast<unsigned char>(c);
    // Leads from F0 begin code points above U+FFFF, which take a surrogate pair in UTF-16.
    if ((byte & 0xC0) != 0x80) count += byte >= 0xF0 ? 2 : 1;
  }
  return count;
}

// Appends to `out` without clearing it; after a false return the text converted so far remains
// there.
bool host::UTF16ToUTF8(std::string_view bytes, bool bigEndian, std::string& out) {
  auto unit = [&](size_t i) -> char32_t {
    auto first = static_cast<unsigned char>(bytes[i]);
    auto second = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (first << 8 | second) : (second << 8 | first);
  };
  size_t i = 0;
  while (i + 1 < bytes.size()) {
    char32_t c = unit(i);
    i += 2;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= bytes.size()) return false;
      char32_t low = unit(i);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      i += 2;
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
    host::AppendUTF8(out, c);
  }
  // An odd last byte ends the loop with i one short of the size, which gives false; empty input
  // gives true.
  return i == bytes.size();
}
