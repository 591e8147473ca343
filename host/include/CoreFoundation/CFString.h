// Immutable Unicode strings, held as UTF-8.
#pragma once

#include <CoreFoundation/CFBase.h>

#include <type_traits>

typedef const struct __CFString* CFStringRef;
typedef UInt32 CFStringEncoding;

enum {
  kCFStringEncodingMacRoman = 0,
  kCFStringEncodingASCII = 0x0600,
  kCFStringEncodingUTF8 = 0x08000100,
};

CFTypeID CFStringGetTypeID();

// A string constant that lives for the whole process; releasing it does nothing.
namespace host {
CFStringRef StringMakeConstantString(const char* utf8);
}  // namespace host
#define CFSTR(text) ::host::StringMakeConstantString("" text "")

// Null when the bytes are not valid in the encoding.
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* text,
                                      CFStringEncoding encoding);
// False when the text and its terminating NUL do not fit into bufferSize bytes
// or cannot be expressed in the encoding; the buffer is then left unchanged.
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding);
// The UTF-8 bytes when the encoding is UTF-8, otherwise null.
const char* CFStringGetCStringPtr(CFStringRef string, CFStringEncoding encoding);
// Length in UTF-16 units, as the toolbox counts.
CFIndex CFStringGetLength(CFStringRef string);
Boolean CFStringEqual(CFStringRef a, CFStringRef b);

// One argument of a format, with the kind the caller really passed. The
// variadic CFStringCreateWithFormat below turns each of its arguments into one
// of these, so the formatter can refuse a conversion that does not fit its
// argument instead of reading the wrong bytes.
struct CFFormatArgument {
  enum Kind { kCString, kSigned, kUnsigned, kObject, kDouble, kPointer };
  Kind kind;
  union {
    const char* cString;
    long long signedValue;
    unsigned long long unsignedValue;
    CFTypeRef object;
    double doubleValue;
    const void* pointer;
  };
  CFFormatArgument(const char* text) : kind(kCString), cString(text) {}
  CFFormatArgument(char* text) : kind(kCString), cString(text) {}
  CFFormatArgument(double value) : kind(kDouble), doubleValue(value) {}
  template <class T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, int> = 0>
  CFFormatArgument(T value) {
    if constexpr (std::is_enum_v<T>) {
      kind = kSigned;
      signedValue = static_cast<long long>(value);
    } else if constexpr (std::is_signed_v<T>) {
      kind = kSigned;
      signedValue = value;  // NOLINT(bugprone-signed-char-misuse): a signed char is a number here
    } else {
      kind = kUnsigned;
      unsignedValue = value;
    }
  }
  template <class T, std::enable_if_t<std::is_class_v<T>, int> = 0>
  CFFormatArgument(const T* cfObject) : kind(kObject), object(cfObject) {}
  CFFormatArgument(const void* other) : kind(kPointer), pointer(other) {}
};

// Formats with %s (an 8-bit C string), %d %i %u %x %ld and the like, %c, %f,
// %@ (a Core Foundation object), %% and positional forms such as %1$s. Null
// when the format asks for an argument that was not given, or when a
// conversion does not fit the kind of its argument.
namespace host {
CFStringRef StringCreateWithFormatArguments(CFAllocatorRef allocator, CFDictionaryRef formatOptions,
                                            CFStringRef format, const CFFormatArgument* arguments,
                                            CFIndex count);
}  // namespace host

template <class... Arguments>
CFStringRef CFStringCreateWithFormat(CFAllocatorRef allocator, CFDictionaryRef formatOptions,
                                     CFStringRef format, Arguments... arguments) {
  if constexpr (sizeof...(Arguments) == 0) {
    return host::StringCreateWithFormatArguments(allocator, formatOptions, format, nullptr, 0);
  } else {
    const CFFormatArgument list[] = {CFFormatArgument(arguments)...};
    return host::StringCreateWithFormatArguments(allocator, formatOptions, format, list,
                                                 sizeof...(Arguments));
  }
}
