// Immutable strings held as UTF-8, their constants and their encodings.
#include <CoreFoundation/CFString.h>

#include <cstring>
#include <map>
#include <mutex>
#include <new>

#include "CFStringInternal.h"
#include "MacRoman.h"
#include "Unicode.h"

// Creates, compares and converts strings whose text is held as UTF-8, whatever encoding it came
// in. The creating functions check or convert the bytes first and then go through
// StringCreateWithUTF8, while the reading functions go through StringGetUTF8, which yields null
// for a null reference or another type. Constants take a separate path through a locked table and
// are made immortal.
CFTypeID CFStringGetTypeID() {
  static const CFTypeID id = host::TypeIDForName("CFString");
  return id;
}

CFStringRef host::StringCreateWithUTF8(std::string utf8) {
  try {
    return new __CFString(std::move(utf8));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

const std::string* host::StringGetUTF8(CFStringRef string) {
  // The type ID is compared before the downcast, so a reference to another object type gives null
  // instead of a misread object.
  auto* object = host::Cast<const __CFString>(string, CFStringGetTypeID());
  return object == nullptr ? nullptr : &object->text;
}

CFStringRef host::StringMakeConstantString(const char* utf8) {
  // One object per distinct text, alive for the whole process.
  static std::mutex* mutex = new std::mutex;
  static auto* constants = new std::map<std::string, __CFString*, std::less<>>;
  std::string_view text = utf8 != nullptr ? utf8 : "";
  std::lock_guard<std::mutex> lock(*mutex);
  auto found = constants->find(text);
  if (found != constants->end()) return found->second;
  // A literal that is not UTF-8 is read as Mac OS Roman, so the object
  // still holds well-formed text.
  std::string stored = host::IsValidUTF8(text) ? std::string(text) : host::MacRomanToUTF8(text);
  auto* string = new __CFString(std::move(stored));
  host::MakeImmortal(string);
  // The key is the literal's original bytes, not the converted text, because the lookup above
  // searches with the original bytes; otherwise a Mac OS Roman literal would miss on each call.
  constants->emplace(std::string(text), string);
  return string;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding encoding) {
  if (text == nullptr) return nullptr;
  std::string_view bytes(text);
  switch (encoding) {
    case kCFStringEncodingUTF8:
      if (!host::IsValidUTF8(bytes)) return nullptr;
      return host::StringCreateWithUTF8(std::string(bytes));
    case kCFStringEncodingASCII:
      // Bytes below 0x80 mean the same in ASCII and UTF-8, so after this check they can be stored
      // unchanged.
      for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) return nullptr;
      }
      return host::StringCreateWithUTF8(std::string(bytes));
    case kCFStringEncodingMacRoman:
      // The conversion runs before StringCreateWithUTF8 enters its own try block, so running out
      // of memory there has to be caught here.
      try {
        return host::StringCreateWithUTF8(host::MacRomanToUTF8(bytes));
      } catch (const std::bad_alloc&) {
        return nullptr;
      }
    default:
      return nullptr;
  }
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding) {
  const std::string* text = host::StringGetUTF8(string);
  if (text == nullptr || buffer == nullptr || bufferSize <= 0) return false;
  if (encoding == kCFStringEncodingUTF8) {
    // The terminator needs a byte too: a text of 5 bytes fits a buffer of 6 but not one of 5.
    if (text->size() + 1 > static_cast<size_t>(bufferSize)) return false;
    memcpy(buffer, text->data(), text->size());
    buffer[text->size()] = '\0';
    return true;
  }
  if (encoding != kCFStringEncodingMacRoman && encoding != kCFStringEncodingASCII) return false;
  // Encode fully first: the buffer stays untouched on any failure.
  std::string encoded;
  size_t offset = 0;
  while (offset < text->size()) {
    char32_t c = host::DecodeUTF8(*text, offset);
    unsigned char byte;
    if (encoding == kCFStringEncodingASCII) {
      if (c >= 0x80) return false;
      byte = static_cast<unsigned char>(c);
    } else if (!host::UnicodeToMacRoman(c, byte)) {
      return false;
    }
    encoded += static_cast<char>(byte);
  }
  if (encoded.size() + 1 > static_cast<size_t>(bufferSize)) return false;
  memcpy(buffer, encoded.data(), encoded.size());
  buffer[encoded.size()] = '\0';
  return true;
}

const char* CFStringGetCStringPtr(CFStringRef string, CFStringEncoding encoding) {
  const std::string* text = host::StringGetUTF8(string);
  if (text == nullptr || encoding != kCFStringEncodingUTF8) return nullptr;
  // This points into the string object, so it lasts no longer than the object does; other
  // encodings would need converted storage and get null.
  return text->c_str();
}

CFIndex CFStringGetLength(CFStringRef string) {
  const std::string* text = host::StringGetUTF8(string);
  return text == nullptr ? 0 : static_cast<CFIndex>(host::CountUTF16Units(*text));
}

Boolean CFStringEqual(CFStringRef a, CFStringRef b) {
  const std::string* first = host::StringGetUTF8(a);
  const std::string* second = host::StringGetUTF8(b);
  // Compares bytes without Unicode normalisation, so a precomposed and a decomposed "é" differ.
  // Null is not equal to anything, not even null.
  return first != nullptr && second != nullptr && *first == *second;
}
