// Checks on payload paths and link targets, and the encoding of names in
// text files.
#include "PayloadPath.h"

#include <cstdint>
#include <vector>

namespace {

// Both limits count bytes, not characters; kMaxPath bounds link targets as well as paths.
constexpr size_t kMaxPath = 4096;
constexpr size_t kMaxComponent = 255;

}  // namespace

// Takes one character at a time: the lead byte tells the length and the first bits of the code,
// and each following byte adds six more. An empty text passes, so callers that need a name refuse
// the empty one themselves.
bool IsCleanText(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7F) return false;
      ++i;
      continue;
    }
    size_t length;
    uint32_t code;
    if ((byte & 0xE0) == 0xC0) {
      length = 2;
      code = byte & 0x1F;
    } else if ((byte & 0xF0) == 0xE0) {
      length = 3;
      code = byte & 0x0F;
    } else if ((byte & 0xF8) == 0xF0) {
      length = 4;
      code = byte & 0x07;
    } else {
      return false;
    }
    // A character cut off by the end of the text is refused before its missing bytes are read.
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    // Indexed by length, the smallest code that needs that many bytes. The bytes C0 AF decode to
    // 0x2F, a '/', which is below 0x80 and so refused; otherwise a slash could pass unseen by the
    // splitting.
    static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

namespace {

std::vector<std::string_view> Components(std::string_view path) {
  return SplitText(path, '/');
}

// Lower-case digits give -1, so "%2f" is not accepted beside "%2F".
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool NeedsEncoding(unsigned char byte) {
  return byte < 0x21 || byte > 0x7E || byte == '%';
}

}  // namespace

bool IsSafePayloadPath(std::string_view path) {
  if (path.empty() || path.size() > kMaxPath || !IsCleanText(path)) return false;
  for (std::string_view part : Components(path)) {
    // An empty part stands for a leading, trailing or doubled '/', so absolute paths are refused
    // here too.
    if (part.empty() || part.size() > kMaxComponent || part == "." || part == "..") return false;
  }
  return true;
}

bool LinkStaysInside(std::string_view linkPath, std::string_view target) {
  if (target.empty() || target.size() > kMaxPath || target[0] == '/' || !IsCleanText(target)) {
    return false;
  }
  // The depth below the bundle folder of the folder that holds the link.
  size_t depth = 0;
  // For a link at "a/b/l" the depth starts at 2; the target "../../c" takes it to 1, 0 and back to
  // 1, while a third ".." would find 0 and be refused. Only the text is judged, not other links on
  // the way.
  std::string_view parent = ParentOf(linkPath);
  if (!parent.empty()) depth = Components(parent).size();
  for (std::string_view part : Components(target)) {
    if (part.empty() || part == ".") continue;
    if (part.size() > kMaxComponent) return false;
    if (part == "..") {
      if (depth == 0) return false;
      --depth;
    } else {
      ++depth;
    }
  }
  return true;
}

std::vector<std::string_view> SplitText(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // The bound is inclusive so that a separator at the end still yields its empty last part: "a/"
  // gives "a" and "". The parts are views into the text and last no longer than it does.
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string_view ParentOf(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

std::string PercentEncode(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (NeedsEncoding(byte)) {
      text += '%';
      text += kHex[byte >> 4];
      text += kHex[byte & 0x0F];
    } else {
      text += c;
    }
  }
  return text;
}

bool PercentDecode(std::string_view text, std::string* bytes) {
  bytes->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '%') {
      // Both digits must be there: "%4" fails, as 0 + 2 reaches its size of 2, while "%20" passes.
      if (i + 2 >= text.size()) return false;
      int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return false;
      auto decoded = static_cast<unsigned char>(high << 4 | low);
      // Only what must be encoded may be: one spelling for each name.
      if (!NeedsEncoding(decoded)) return false;
      *bytes += static_cast<char>(decoded);
      i += 2;
    } else {
      // A byte that should have been encoded is refused when it stands plain. On any failure, what
      // was decoded so far stays in `bytes`.
      if (NeedsEncoding(byte)) return false;
      *bytes += static_cast<char>(byte);
    }
  }
  return true;
}

std::string ChildPath(std::string_view folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  // No slash is added for the top folder, which would make the path absolute.
  if (!folder.empty()) path.append(folder).push_back('/');
  path.append(name);
  return path;
}
