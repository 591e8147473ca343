// The strings-table parser. Old-style entries are committed only once their
// terminating ';' (or the end of the file) is reached, so a broken entry never
// leaves half a value behind.
#include "StringsTable.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <optional>

#include "PropertyList.h"
#include "Unicode.h"

namespace {

// Reads the bytes of a strings file into a table of keys and values. ParseStringsTable brings the
// bytes to UTF-8, then hands a property list to ParsePropertyListTable and other text to
// OldStyleParser, which moves one cursor, i_, through the entries. Failures travel as return
// values, except that SkipSpace, which returns nothing, records an unterminated comment in ok_. A
// false result does not mean an empty table: entries stored before the trouble, or around it in a
// property list, stay there.
class OldStyleParser {
 public:
  OldStyleParser(std::string_view text, StringsTable& table) : text_(text), table_(table) {}

  bool Run() {
    SkipSpace();
    bool braced = Peek() == '{';
    if (braced) {
      ++i_;
      SkipSpace();
    }
    while (ok_) {
      SkipSpace();
      // An unterminated comment also leaves the cursor at the end, hence the look at ok_. After an
      // opening brace, reaching the end means the closing one is missing; blank text without a
      // brace is a valid, empty table.
      if (AtEnd()) return ok_ && !braced;
      if (braced && Peek() == '}') {
        ++i_;
        SkipSpace();
        return ok_ && AtEnd();
      }
      if (!Entry()) return false;
    }
    return false;
  }

 private:
  bool AtEnd() const { return i_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[i_]; }

  static bool IsBareChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
  }

  // Whitespace and both kinds of comment; an unterminated block comment is an error.
  void SkipSpace() {
    while (!AtEnd()) {
      char c = Peek();
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
        ++i_;
      } else if (text_.substr(i_, 2) == "//") {
        size_t end = text_.find('\n', i_);
        i_ = end == std::string_view::npos ? text_.size() : end + 1;
      } else if (text_.substr(i_, 2) == "/*") {
        size_t end = text_.find("*/", i_ + 2);
        if (end == std::string_view::npos) {
          ok_ = false;
          i_ = text_.size();
          return;
        }
        i_ = end + 2;
      } else {
        return;
      }
    }
  }

  bool Entry() {
    std::optional<std::string> key = Token();
    if (!key) return false;
    SkipSpace();
    std::string value;
    if (Peek() == '=') {
      ++i_;
      SkipSpace();
      std::optional<std::string> read = Token();
      if (!read) return false;
      value = std::move(*read);
      SkipSpace();
    } else {
      value = *key;  // `"key";` stands for key = key
    }
    // Only the end of the text excuses a missing ';'. Inside braces the last entry needs its own,
    // since '}' is refused here.
    if (Peek() == ';') {
      ++i_;
    } else if (!AtEnd()) {
      return false;
    }
    // SkipSpace may have met an unterminated comment and moved to the end, which looks like a
    // finished entry; without this test it would be stored.
    if (!ok_) return false;
    table_[std::move(*key)] = std::move(value);
    return true;
  }

  std::optional<std::string> Token() {
    if (Peek() == '"') return Quoted();
    size_t start = i_;
    while (!AtEnd() && IsBareChar(Peek())) ++i_;
    // No character was taken, as when an entry starts with '='. A quoted "" differs: it gives an
    // empty string, which counts as a token.
    if (i_ == start) return std::nullopt;
    return std::string(text_.substr(start, i_ - start));
  }

  static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Up to four hex digits after \U or \u.
  std::optional<char32_t> HexUnit() {
    char32_t value = 0;
    int digits = 0;
    // Stops at the first character that is no hex digit: \U41 before a blank gives 0x41, but a
    // letter from a to f in that place would be taken as a third digit.
    while (digits < 4 && !AtEnd() && HexValue(Peek()) >= 0) {
      value = value << 4 | static_cast<char32_t>(HexValue(text_[i_++]));
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    return value;
  }

  std::optional<std::string> Quoted() {
    ++i_;  // the opening quote
    std::string out;
    while (true) {
      if (AtEnd()) return std::nullopt;
      // The characters up to the next quote or escape, at once.
      size_t run = text_.find_first_of("\"\\", i_);
      if (run == std::string_view::npos) return std::nullopt;
      out.append(text_.substr(i_, run - i_));
      i_ = run;
      char c = text_[i_++];
      if (c == '"') return out;
      if (AtEnd()) return std::nullopt;
      char escape = text_[i_++];
      switch (escape) {
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'a':
          out += '\a';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'v':
          out += '\v';
          break;
        case 'U':
        case 'u': {
          std::optional<char32_t> unit = HexUnit();
          if (!unit) return std::nullopt;
          char32_t code = *unit;
          if (code >= 0xD800 && code <= 0xDBFF) {
            // A high surrogate pairs with an escaped low one that follows.
            char32_t low = 0;
            // The place just after the high surrogate. Without a low one the cursor returns here,
            // so that the next escape is decoded on its own: \UD83D\U0041 gives U+FFFD, then "A".
            size_t save = i_;
            bool paired = false;
            if (text_.substr(i_, 2) == "\\U" || text_.substr(i_, 2) == "\\u") {
              i_ += 2;
              std::optional<char32_t> next = HexUnit();
              if (next && *next >= 0xDC00 && *next <= 0xDFFF) {
                low = *next;
                paired = true;
              }
            }
            if (paired) {
              // For \UD83D\UDE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
              code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            } else {
              i_ = save;
              code = 0xFFFD;
            }
          } else if (code >= 0xDC00 && code <= 0xDFFF) {
            code = 0xFFFD;
          }
          if (code != 0) host::AppendUTF8(out, code);
          break;
        }
        default:
          // Up to three octal digits name a code point, not a raw byte: \351 is 3 * 64 + 5 * 8 + 1
          // = 233, or U+00E9, written as two UTF-8 bytes.
          if (escape >= '0' && escape <= '7') {
            char32_t code = static_cast<char32_t>(escape - '0');
            for (int digits = 1; digits < 3 && !AtEnd() && Peek() >= '0' && Peek() <= '7';
                 ++digits) {
              code = code * 8 + static_cast<char32_t>(text_[i_++] - '0');
            }
            if (code != 0) host::AppendUTF8(out, code);
          } else {
            out += escape;  // \" \\ \' and any other character stand for themselves
          }
      }
    }
  }

  std::string_view text_;
  StringsTable& table_;
  size_t i_ = 0;
  bool ok_ = true;
};

// An entry whose value is no string, or whose text is unusable, is skipped and turns the result
// false, while the others are still stored. A root that is no dictionary stores nothing.
bool ParsePropertyListTable(std::string_view bytes, StringsTable& table) {
  plist_t root = host::ParsePropertyList(bytes);
  if (root == nullptr) return false;
  bool complete = plist_get_node_type(root) == PLIST_DICT;
  if (complete) {
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(root, &iterator);
    while (iterator != nullptr) {
      char* key = nullptr;
      plist_t value = nullptr;
      plist_dict_next_item(root, iterator, &key, &value);
      if (key == nullptr) break;
      // libplist leaves the key to the caller to free; the owner does so on the continue paths
      // too.
      std::unique_ptr<char, decltype(&free)> keyOwner(key, &free);
      if (plist_get_node_type(value) != PLIST_STRING || !host::IsValidUTF8(key)) {
        complete = false;
        continue;
      }
      uint64_t length = 0;
      // The text belongs to the node, so root must stay alive until the loop has stored it.
      const char* text = plist_get_string_ptr(value, &length);
      std::string_view bytes(text != nullptr ? text : "", text != nullptr ? length : 0);
      if (text == nullptr || bytes.find('\0') != std::string_view::npos ||
          !host::IsValidUTF8(bytes)) {
        complete = false;
        continue;
      }
      table[key] = bytes;
    }
    free(iterator);
  }
  plist_free(root);
  return complete;
}

bool LooksLikePropertyList(std::string_view text) {
  size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return false;
  text.remove_prefix(start);
  return text.substr(0, 5) == "<?xml" || text.substr(0, 9) == "<!DOCTYPE" ||
         text.substr(0, 6) == "<plist" || text.substr(0, 8) == "bplist00";
}

}  // namespace

bool host::ParseStringsTable(std::string_view bytes, StringsTable& table) {
  try {
    if (bytes.size() > kStringsTableMaxBytes) return false;
    std::string text;
    bool complete = true;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    bool bomLE = bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE;
    bool bomBE = bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF;
    // Without a BOM, a NUL next to the first ASCII character gives UTF-16 away.
    bool bareLE = bytes.size() >= 2 && byte(0) != 0 && byte(1) == 0;
    bool bareBE = bytes.size() >= 2 && byte(0) == 0 && byte(1) != 0;
    // The bytes 22 00, for example, are a quote in little-endian UTF-16. A byte-order mark has no
    // zero byte, so the marked and bare cases cannot overlap.
    if (bomLE || bomBE || bareLE || bareBE) {
      std::string_view units = bomLE || bomBE ? bytes.substr(2) : bytes;
      complete = host::UTF16ToUTF8(units, bomBE || bareBE, text);
    } else {
      if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
      if (LooksLikePropertyList(bytes)) return ParsePropertyListTable(bytes, table);
      // Everything from the first invalid sequence on is dropped; the part before it is still
      // parsed, but the result will be false.
      size_t valid = host::ValidUTF8Prefix(bytes);
      complete = valid == bytes.size();
      text.assign(bytes.substr(0, valid));
    }
    // The parser stands before complete in both returns, so that damaged input still fills the
    // table with what could be read.
    if (LooksLikePropertyList(text)) return ParsePropertyListTable(text, table) && complete;
    return OldStyleParser(text, table).Run() && complete;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
