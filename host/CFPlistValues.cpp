// Numbers, arrays, dictionaries, data and dates read from property lists.
#include "CFPlistValues.h"

#include <CoreFoundation/CFBoolean.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "CFStringInternal.h"
#include "Unicode.h"

// Turns a libplist tree into host objects by recursion: CreateFromPropertyList chooses by node
// type and, for arrays and dictionaries, calls itself on the children. Integers from 2^63 up and
// dates go through BinaryForm, which has libplist write the node as a one-object binary list and
// reads the raw bytes back. Containers own one reference to each child and release it when
// destroyed. A node that can't be converted gives null and is left out of its parent.
std::string host::Number::Describe() const {
  // Tested first because values from 2^63 up are held as a negative long long: a stored -1 with
  // this flag prints 18446744073709551615.
  if (isUnsigned) return std::to_string(static_cast<unsigned long long>(integer));
  if (!isReal) return std::to_string(integer);
  char text[64];
  snprintf(text, sizeof text, "%g", real);
  return text;
}

host::Array::~Array() {
  for (CFTypeRef item : items) CFRelease(item);
}

std::string host::Array::Describe() const {
  std::string text = "(";
  for (CFTypeRef item : items) {
    if (text.size() > 1) text += ", ";
    text += static_cast<const host::Object*>(item)->Describe();
  }
  return text + ")";
}

__CFDictionary::~__CFDictionary() {
  for (auto& entry : entries) CFRelease(entry.second);
}

std::string __CFDictionary::Describe() const {
  std::string text = "{";
  for (const auto& [key, value] : entries) {
    if (text.size() > 1) text += "; ";
    text += key + " = " + static_cast<const host::Object*>(value)->Describe();
  }
  return text + "}";
}

CFTypeRef __CFDictionary::Find(const std::string& key) const {
  auto found = entries.find(key);
  return found == entries.end() ? nullptr : found->second;
}

std::string host::Data::Describe() const {
  static const char kHex[] = "0123456789abcdef";
  std::string text = "<";
  for (char c : bytes) {
    // The cast to unsigned keeps a byte from 0x80 up from becoming a negative index; 0xAF gives
    // "af".
    text += kHex[static_cast<unsigned char>(c) >> 4];
    text += kHex[static_cast<unsigned char>(c) & 0x0F];
  }
  return text + ">";
}

std::string host::Date::Describe() const {
  char text[64];
  snprintf(text, sizeof text, "%.3f", secondsSince2001);
  return text;
}

CFTypeID host::DictionaryTypeID() {
  static const CFTypeID id = host::TypeIDForName("CFDictionary");
  return id;
}

namespace {

// libplist hands out malloc'd strings.
struct FreeString {
  void operator()(char* text) const { free(text); }
};
using PlistString = std::unique_ptr<char, FreeString>;

// The one object of a binary list that libplist writes of a single node: its
// marker byte, and the bytes after it. libplist 2.2 keeps what its other
// calls lose (whether a 64-bit integer is signed, a date's full double), and
// writes it out exactly.
bool BinaryForm(plist_t node, unsigned char* marker, unsigned char payload[16]) {
  char* raw = nullptr;
  uint32_t length = 0;
  plist_to_bin(node, &raw, &length);
  PlistString bytes(raw);
  // An 8-byte header, at least one byte of content and the 32-byte trailer; anything shorter would
  // make the trailer position below wrap around.
  if (!bytes || length < 8 + 1 + 32) return false;
  auto at = [&](size_t i) { return static_cast<unsigned char>(bytes.get()[i]); };
  size_t trailer = length - 32;
  size_t offsetSize = at(trailer + 6);
  uint64_t table = 0;
  for (size_t k = 0; k < 8; ++k) table = table << 8 | at(trailer + 24 + k);
  if (offsetSize < 1 || offsetSize > 8 || table + offsetSize > trailer) return false;
  uint64_t offset = 0;  // of the one object, the top one
  for (size_t k = 0; k < offsetSize; ++k) offset = offset << 8 | at(table + k);
  if (offset < 8 || offset >= table) return false;
  *marker = at(offset);
  // Integers of 2^size bytes, dates of 8.
  size_t size = *marker == 0x33 ? 8 : size_t{1} << (*marker & 0x0F);
  // Marker 0x13 means 2^3 = 8 bytes and 0x14 means 16, which just fills the payload. Larger sizes,
  // and objects running into the offset table, are refused before the copy. The marker's kind
  // isn't judged here, so callers must check it.
  if (size > 16 || offset + 1 + size > table) return false;
  for (size_t k = 0; k < size; ++k) payload[k] = at(offset + 1 + k);
  return true;
}

// A big-endian double of the binary form.
double DoubleAt(const unsigned char* bytes) {
  // Shifting the bytes in, highest first, gives the same bits whatever the machine's byte order:
  // 3F F0 and six zero bytes become 1.0.
  uint64_t bits = 0;
  for (size_t k = 0; k < 8; ++k) bits = bits << 8 | bytes[k];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

template <class T>
T* Finish(T* object, bool immortal) {
  if (immortal) host::MakeImmortal(object);
  return object;
}

}  // namespace

// The caller owns the reference returned and keeps ownership of the node. The immortal flag is
// handed down to the children, so a whole tree shares it.
CFTypeRef host::CreateFromPropertyList(plist_t node, bool immortal) {
  if (node == nullptr) return nullptr;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t value = 0;
      plist_get_bool_val(node, &value);
      // These are shared immortal constants, so they are handed out without a retain.
      return value ? kCFBooleanTrue : kCFBooleanFalse;
    }
    case PLIST_STRING: {
      uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      if (text == nullptr) return nullptr;
      std::string_view bytes(text, static_cast<size_t>(length));
      // Text with an embedded NUL or malformed UTF-8 is refused whole, not cut short or repaired.
      if (bytes.find('\0') != std::string_view::npos || !host::IsValidUTF8(bytes)) return nullptr;
      CFStringRef string = host::StringCreateWithUTF8(std::string(bytes));
      if (immortal && string != nullptr) {
        host::MakeImmortal(static_cast<host::Object*>(const_cast<__CFString*>(string)));
      }
      return string;
    }
    case PLIST_UINT: {
      uint64_t value = 0;
      plist_get_uint_val(node, &value);
      // From 2^63 up the bits are either a negative number or an unsigned
      // one: libplist writes the unsigned ones as 16-byte integers (0x14).
      bool isUnsigned = false;
      if (value > static_cast<uint64_t>(std::numeric_limits<long long>::max())) {
        unsigned char marker = 0, payload[16];
        if (!BinaryForm(node, &marker, payload) || (marker != 0x13 && marker != 0x14))
          return nullptr;
        isUnsigned = marker == 0x14;
      }
      auto* number = new host::Number;
      // The cast keeps the bits: -1 arrives as 2^64-1 with marker 0x13 and turns back into -1,
      // while a true 2^64-1 has marker 0x14 and is told apart only by isUnsigned.
      number->integer = static_cast<long long>(value);
      number->isUnsigned = isUnsigned;
      return Finish(number, immortal);
    }
    case PLIST_REAL: {
      auto* number = new host::Number;
      number->isReal = true;
      plist_get_real_val(node, &number->real);
      return Finish(number, immortal);
    }
    case PLIST_DATA: {
      char* raw = nullptr;
      uint64_t length = 0;
      plist_get_data_val(node, &raw, &length);
      PlistString bytes(raw);
      auto* data = new host::Data;
      // With no bytes from libplist the result is an empty data object, not null.
      if (bytes) data->bytes.assign(bytes.get(), static_cast<size_t>(length));
      return Finish(data, immortal);
    }
    case PLIST_DATE: {
      // plist_get_date_val answers 32-bit seconds, which wrap outside 1933-2069.
      unsigned char marker = 0, payload[16];
      if (!BinaryForm(node, &marker, payload) || marker != 0x33) return nullptr;
      auto* date = new host::Date;
      date->secondsSince2001 = DoubleAt(payload);
      return Finish(date, immortal);
    }
    case PLIST_ARRAY: {
      auto* array = Finish(new host::Array, immortal);
      uint32_t size = plist_array_get_size(node);
      for (uint32_t k = 0; k < size; ++k) {
        CFTypeRef item = host::CreateFromPropertyList(plist_array_get_item(node, k), immortal);
        // The array takes over the new reference. Skipped items leave no gap: if the second of
        // three fails, the third is found at index 1.
        if (item != nullptr) array->items.push_back(item);
      }
      return array;
    }
    case PLIST_DICT: {
      auto* dictionary = Finish(new __CFDictionary, immortal);
      plist_dict_iter iterator = nullptr;
      plist_dict_new_iter(node, &iterator);
      while (iterator != nullptr) {
        char* rawKey = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iterator, &rawKey, &value);
        PlistString key(rawKey);
        // A null key marks the end of the dictionary, and is what stops the loop.
        if (!key) break;
        // Checked before the value is converted, so skipping leaves nothing to release.
        if (!host::IsValidUTF8(key.get())) continue;
        CFTypeRef converted = host::CreateFromPropertyList(value, immortal);
        if (converted == nullptr) continue;
        auto [slot, inserted] = dictionary->entries.emplace(key.get(), converted);
        // On a repeated key the last value wins: emplace keeps the first, so its reference is
        // released and the slot takes the new one.
        if (!inserted) {
          CFRelease(slot->second);
          slot->second = converted;
        }
      }
      free(iterator);
      return dictionary;
    }
    default:
      return nullptr;
  }
}
