// Limits on property list bytes, checked before libplist parses them.
#include "PropertyList.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "Unicode.h"

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool IsDigit(char c, bool hex) {
  return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

// Whether libplist reads the text of an <integer> as the number it is.
// libplist takes a sign itself and hands the rest to strtoull with base 0,
// which reads a leading 0 as octal, takes a second sign after blanks,
// saturates beyond 64 bits and wraps a negative beyond 63: such texts are
// no number libplist can be trusted with. Accepted: blanks, a sign, then a
// decimal or 0x hexadecimal number from -2^63 to 2^64 - 1, then blanks.
bool IntegerReadsRight(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  bool leadingBlanks = false;
  while (!text.empty() && blank(text.front())) {
    text.remove_prefix(1);
    leadingBlanks = true;
  }
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    if (leadingBlanks) return false;  // libplist misses a sign after blanks
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) text.remove_prefix(2);
  if (text.empty() || (!hex && text.size() > 1 && text[0] == '0')) return false;
  unsigned __int128 value = 0;
  for (char c : text) {
    if (!IsDigit(c, hex)) return false;
    unsigned digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    value = value * (hex ? 16 : 10) + digit;
    if (value > (static_cast<unsigned __int128>(1) << 64)) return false;
  }
  return negative ? value <= (static_cast<unsigned __int128>(1) << 63)
                  : value < (static_cast<unsigned __int128>(1) << 64);
}

// XML: the nesting of <dict> and <array> elements, and the text of every
// <integer>. Comments, CDATA, processing instructions and the doctype are
// skipped; anything this scan cannot be sure of (an internal doctype subset,
// an unterminated construct, quotes inside a container tag, an integer that
// libplist would read as another number) counts against the file.
bool XMLWithinLimits(std::string_view text, size_t maxDepth) {
  size_t depth = 0;
  size_t i = 0;
  auto skipPast = [&](std::string_view terminator) {
    size_t end = text.find(terminator, i);
    if (end == std::string_view::npos) return false;
    i = end + terminator.size();
    return true;
  };
  while ((i = text.find('<', i)) != std::string_view::npos) {
    std::string_view rest = text.substr(i);
    if (StartsWith(rest, "<!--")) {
      if (!skipPast("-->")) return false;
      continue;
    }
    if (StartsWith(rest, "<![CDATA[")) {
      if (!skipPast("]]>")) return false;
      continue;
    }
    if (StartsWith(rest, "<?")) {
      if (!skipPast("?>")) return false;
      continue;
    }
    size_t close = rest.find('>');
    if (close == std::string_view::npos) return false;
    std::string_view tag = rest.substr(1, close - 1);
    i += close + 1;
    if (StartsWith(tag, "!")) {
      if (tag.find('[') != std::string_view::npos) return false;
      continue;
    }
    bool closing = StartsWith(tag, "/");
    if (closing) tag.remove_prefix(1);
    size_t nameEnd = tag.find_first_of(" \t\r\n/");
    std::string_view name = tag.substr(0, nameEnd);
    if (name == "integer" && !closing && tag.back() != '/') {
      size_t end = text.find('<', i);
      if (end == std::string_view::npos || !StartsWith(text.substr(end), "</integer>") ||
          !IntegerReadsRight(text.substr(i, end - i)))
        return false;
      continue;
    }
    if (name != "dict" && name != "array") continue;
    if (closing) {
      if (depth > 0) --depth;
      continue;
    }
    bool quoted = tag.find_first_of("\"'") != std::string_view::npos;
    bool empty = !tag.empty() && tag.back() == '/' && !quoted;
    if (empty) continue;
    if (++depth > maxDepth) return false;
  }
  return true;
}

// Binary: walk the object graph from the top object, iteratively, checking
// every offset and reference, refusing cycles, nesting beyond maxDepth,
// graphs whose shared objects would expand past the node limit, and strings
// with a NUL character.
class BinaryWalker {
 public:
  explicit BinaryWalker(std::string_view bytes) : bytes_(bytes) {}

  bool Check(size_t maxDepth) {
    if (bytes_.size() < 8 + 32 || !StartsWith(bytes_, "bplist00")) return false;
    size_t trailer = bytes_.size() - 32;
    offsetSize_ = Byte(trailer + 6);
    refSize_ = Byte(trailer + 7);
    uint64_t objects = BigEndian(trailer + 8, 8);
    uint64_t top = BigEndian(trailer + 16, 8);
    uint64_t table = BigEndian(trailer + 24, 8);
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return false;
    if (objects == 0 || top >= objects || table < 8 || table > trailer) return false;
    if (objects > (trailer - table) / offsetSize_) return false;
    objectCount_ = objects;
    tableOffset_ = table;

    std::vector<uint8_t> state(objectCount_, 0);  // 0 new, 1 on the path, 2 done
    std::vector<uint32_t> height(objectCount_, 0);
    std::vector<uint64_t> nodes(objectCount_, 1);
    struct Frame {
      uint64_t object;
      Children children;
      uint64_t next;
    };
    std::vector<Frame> stack;
    auto enter = [&](uint64_t object) {
      Children children;
      if (!ChildrenOf(object, children)) return false;
      if (stack.size() >= maxDepth + 1) return false;
      state[object] = 1;
      stack.push_back(Frame{object, children, 0});
      return true;
    };
    if (!enter(top)) return false;
    while (!stack.empty()) {
      Frame& frame = stack.back();
      if (frame.next < frame.children.count) {
        uint64_t child = BigEndian(frame.children.start + frame.next * refSize_, refSize_);
        ++frame.next;
        if (child >= objectCount_ || state[child] == 1) return false;
        if (state[child] == 0 && !enter(child)) return false;
        continue;
      }
      // All children done: fold their heights and sizes into this object.
      uint64_t object = frame.object;
      uint32_t tallest = 0;
      uint64_t total = 1;
      for (uint64_t k = 0; k < frame.children.count; ++k) {
        uint64_t child = BigEndian(frame.children.start + k * refSize_, refSize_);
        if (height[child] > tallest) tallest = height[child];
        total += nodes[child];
        if (total > kPropertyListMaxNodes) return false;
      }
      height[object] = frame.children.container ? tallest + 1 : 0;
      if (height[object] > maxDepth) return false;
      nodes[object] = total;
      state[object] = 2;
      stack.pop_back();
    }
    return true;
  }

 private:
  struct Children {
    size_t start = 0;
    uint64_t count = 0;
    bool container = false;
  };

  unsigned Byte(size_t at) const { return static_cast<unsigned char>(bytes_[at]); }

  uint64_t BigEndian(size_t at, size_t size) const {
    uint64_t value = 0;
    for (size_t k = 0; k < size; ++k) value = value << 8 | Byte(at + k);
    return value;
  }

  // The element count of an object whose marker is at `offset`, advancing
  // `at` past the marker and any separate count.
  bool Count(size_t offset, size_t& at, uint64_t& count) const {
    at = offset + 1;
    count = Byte(offset) & 0x0F;
    if (count != 0x0F) return true;
    if (at >= tableOffset_) return false;
    unsigned intMarker = Byte(at);
    if ((intMarker >> 4) != 0x1) return false;
    size_t size = size_t{1} << (intMarker & 0x0F);
    if (size > 8 || at + 1 + size > tableOffset_) return false;
    count = BigEndian(at + 1, size);
    at += 1 + size;
    return true;
  }

  // libplist aborts on a string (a key above all) holding a NUL character.
  bool StringWithoutNUL(size_t at, uint64_t count, size_t unitSize) const {
    if (count > (tableOffset_ - at) / unitSize) return false;
    for (uint64_t k = 0; k < count; ++k) {
      if (BigEndian(at + k * unitSize, unitSize) == 0) return false;
    }
    return true;
  }

  // Integers of 1, 2, 4 and 8 bytes read as they are; one of 16 bytes is how
  // an unsigned 64-bit value is written, and libplist reads only its low 8
  // bytes: anything in the high ones would be lost.
  bool IntegerReadsRight(size_t offset) const {
    unsigned sizeLog = Byte(offset) & 0x0F;
    if (sizeLog < 4) return true;
    if (sizeLog > 4 || offset + 1 + 16 > tableOffset_) return false;
    return BigEndian(offset + 1, 8) == 0;
  }

  // The reference list of an array, set or dictionary; none for a leaf.
  bool ChildrenOf(uint64_t object, Children& children) const {
    uint64_t offset = BigEndian(tableOffset_ + object * offsetSize_, offsetSize_);
    if (offset < 8 || offset >= tableOffset_) return false;
    unsigned type = Byte(offset) >> 4;
    size_t at;
    uint64_t count;
    if (type == 0x5 || type == 0x6) {
      return Count(offset, at, count) && StringWithoutNUL(at, count, type == 0x5 ? 1 : 2);
    }
    if (type == 0x1) return IntegerReadsRight(offset);
    if (type != 0xA && type != 0xC && type != 0xD) return true;
    if (!Count(offset, at, count)) return false;
    uint64_t refs = type == 0xD ? count * 2 : count;
    if (count > tableOffset_ || refs > (tableOffset_ - at) / refSize_) return false;
    children.start = at;
    children.count = refs;
    children.container = true;
    return true;
  }

  std::string_view bytes_;
  size_t offsetSize_ = 0;
  size_t refSize_ = 0;
  uint64_t objectCount_ = 0;
  uint64_t tableOffset_ = 0;
};

}  // namespace

bool host::PropertyListWithinLimits(std::string_view bytes, size_t maxDepth) {
  if (StartsWith(bytes, "bplist")) {
    try {
      return BinaryWalker(bytes).Check(maxDepth);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  return XMLWithinLimits(bytes, maxDepth);
}

bool host::PropertyListTextAsUTF8(std::string_view bytes, std::string& utf8) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  utf8.clear();
  try {
    if (bytes.size() >= 2 &&
        ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
      return host::UTF16ToUTF8(bytes.substr(2), byte(0) == 0xFE, utf8);
    }
    // Without a byte-order mark, the NUL beside the first character (an
    // ASCII one, '<' or a blank, in any XML list) gives UTF-16 away.
    if (bytes.size() >= 2 && (byte(0) == 0) != (byte(1) == 0)) {
      return host::UTF16ToUTF8(bytes, byte(0) == 0, utf8);
    }
    if (StartsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
    utf8.assign(bytes);
    return true;
  } catch (const std::bad_alloc&) {
    utf8.clear();
    return false;
  }
}

plist_t host::ParsePropertyList(std::string_view bytes) {
  if (bytes.empty()) return nullptr;
  std::string text;
  if (!StartsWith(bytes, "bplist")) {
    // libplist reads XML in UTF-8 alone, and not past a byte-order mark.
    if (!host::PropertyListTextAsUTF8(bytes, text)) return nullptr;
    bytes = text;
  }
  if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return nullptr;
  if (!host::PropertyListWithinLimits(bytes)) return nullptr;
  plist_t root = nullptr;
  auto length = static_cast<uint32_t>(bytes.size());
  if (StartsWith(bytes, "bplist00")) {
    plist_from_bin(bytes.data(), length, &root);
  } else if (StartsWith(bytes, "bplist")) {
    return nullptr;  // another binary version: not ours to guess at
  } else {
    plist_from_xml(bytes.data(), length, &root);
  }
  return root;
}
