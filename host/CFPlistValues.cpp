// Numbers, arrays, dictionaries, data and dates read from property lists.
#include "CFPlistValues.h"

#include <CoreFoundation/CFBoolean.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "CFStringInternal.h"
#include "Unicode.h"

std::string __CFNumber::Describe() const {
  if (!isReal) return std::to_string(integer);
  char text[64];
  snprintf(text, sizeof text, "%g", real);
  return text;
}

__CFArray::~__CFArray() {
  for (CFTypeRef item : items) CFRelease(item);
}

std::string __CFArray::Describe() const {
  std::string text = "(";
  for (CFTypeRef item : items) {
    if (text.size() > 1) text += ", ";
    text += static_cast<const __CFObject*>(item)->Describe();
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
    text += key + " = " + static_cast<const __CFObject*>(value)->Describe();
  }
  return text + "}";
}

CFTypeRef __CFDictionary::Find(const std::string& key) const {
  auto found = entries.find(key);
  return found == entries.end() ? nullptr : found->second;
}

std::string __CFData::Describe() const {
  static const char kHex[] = "0123456789abcdef";
  std::string text = "<";
  for (char c : bytes) {
    text += kHex[static_cast<unsigned char>(c) >> 4];
    text += kHex[static_cast<unsigned char>(c) & 0x0F];
  }
  return text + ">";
}

std::string __CFDate::Describe() const {
  char text[64];
  snprintf(text, sizeof text, "%.3f", secondsSince2001);
  return text;
}

CFTypeID __CFDictionaryTypeID() {
  static const CFTypeID id = __CFTypeIDForName("CFDictionary");
  return id;
}

namespace {

// libplist hands out malloc'd strings.
struct FreeString {
  void operator()(char* text) const { free(text); }
};
using PlistString = std::unique_ptr<char, FreeString>;

template <class T>
T* Finish(T* object, bool immortal) {
  if (immortal) __CFMakeImmortal(object);
  return object;
}

}  // namespace

CFTypeRef __CFCreateFromPropertyList(plist_t node, bool immortal) {
  if (node == nullptr) return nullptr;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return value ? kCFBooleanTrue : kCFBooleanFalse;
    }
    case PLIST_STRING: {
      uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      if (text == nullptr) return nullptr;
      std::string_view bytes(text, static_cast<size_t>(length));
      if (bytes.find('\0') != std::string_view::npos || !__CFIsValidUTF8(bytes)) return nullptr;
      CFStringRef string = __CFStringCreateWithUTF8(std::string(bytes));
      if (immortal && string != nullptr) {
        __CFMakeImmortal(static_cast<__CFObject*>(const_cast<__CFString*>(string)));
      }
      return string;
    }
    case PLIST_UINT: {
      uint64_t value = 0;
      plist_get_uint_val(node, &value);
      auto* number = new __CFNumber;
      number->integer = static_cast<long long>(value);
      return Finish(number, immortal);
    }
    case PLIST_REAL: {
      auto* number = new __CFNumber;
      number->isReal = true;
      plist_get_real_val(node, &number->real);
      return Finish(number, immortal);
    }
    case PLIST_DATA: {
      char* raw = nullptr;
      uint64_t length = 0;
      plist_get_data_val(node, &raw, &length);
      PlistString bytes(raw);
      auto* data = new __CFData;
      if (bytes) data->bytes.assign(bytes.get(), static_cast<size_t>(length));
      return Finish(data, immortal);
    }
    case PLIST_DATE: {
      int32_t seconds = 0, microseconds = 0;
      plist_get_date_val(node, &seconds, &microseconds);
      auto* date = new __CFDate;
      date->secondsSince2001 = seconds + microseconds / 1e6;
      return Finish(date, immortal);
    }
    case PLIST_ARRAY: {
      auto* array = Finish(new __CFArray, immortal);
      uint32_t size = plist_array_get_size(node);
      for (uint32_t k = 0; k < size; ++k) {
        CFTypeRef item = __CFCreateFromPropertyList(plist_array_get_item(node, k), immortal);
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
        if (!key) break;
        if (!__CFIsValidUTF8(key.get())) continue;
        CFTypeRef converted = __CFCreateFromPropertyList(value, immortal);
        if (converted == nullptr) continue;
        auto [slot, inserted] = dictionary->entries.emplace(key.get(), converted);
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
