// The CFString format engine: the input gives up to six arguments of mixed
// kinds (C strings, signed and unsigned integers, doubles with any bit
// pattern, Core Foundation objects, plain pointers), then the format itself.
#include <CoreFoundation/CFBoolean.h>
#include <CoreFoundation/CFString.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>
#include <vector>

// Each run decodes the input in a fixed order: an argument count, a kind and value for each
// argument, then whatever is left as the format. Nothing is checked about the result, so only a
// crash or a sanitizer report marks a failure. The strings and objects behind the arguments stay
// alive until formatting is over.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  size_t count = input.ConsumeIntegralInRange<size_t>(0, 6);
  std::vector<std::string> texts;
  // Growing the vector would move the strings, and a short one keeps its characters inside itself,
  // so earlier c_str() pointers would dangle.
  texts.reserve(count);  // the arguments point into these
  std::vector<CFTypeRef> objects;
  std::vector<CFFormatArgument> arguments;
  static int pointee;
  for (size_t k = 0; k < count; ++k) {
    switch (input.ConsumeIntegralInRange(0, 6)) {
      case 0:
        texts.push_back(input.ConsumeRandomLengthString(64));
        arguments.emplace_back(texts.back().c_str());
        break;
      case 1:
        arguments.emplace_back(input.ConsumeIntegral<long long>());
        break;
      case 2:
        arguments.emplace_back(input.ConsumeIntegral<unsigned long long>());
        break;
      case 3: {
        // Copying raw bits reaches NaNs, infinities and denormals; 0x7FF0000000000000, for one,
        // becomes positive infinity.
        uint64_t bits = input.ConsumeIntegral<uint64_t>();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        arguments.emplace_back(value);
        break;
      }
      case 4: {
        std::string text = input.ConsumeRandomLengthString(64);
        CFStringRef string =
            CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
        // Bytes that are not valid UTF-8 give null; the constant takes its place, so CFRelease
        // below never gets null.
        if (string == nullptr) string = CFSTR("");
        objects.push_back(string);
        arguments.emplace_back(string);
        break;
      }
      case 5:
        arguments.emplace_back(input.ConsumeBool() ? kCFBooleanTrue : kCFBooleanFalse);
        break;
      default:
        arguments.emplace_back(static_cast<const void*>(&pointee));
        break;
    }
  }
  std::string formatText = input.ConsumeRemainingBytesAsString();
  CFStringRef format =
      CFStringCreateWithCString(nullptr, formatText.c_str(), kCFStringEncodingUTF8);
  // An invalid UTF-8 format skips formatting, but the objects must still be released.
  if (format != nullptr) {
    CFStringRef result = host::StringCreateWithFormatArguments(
        nullptr, nullptr, format, arguments.data(), static_cast<CFIndex>(arguments.size()));
    if (result != nullptr) {
      CFStringGetLength(result);
      CFRelease(result);
    }
    CFRelease(format);
  }
  for (CFTypeRef object : objects) CFRelease(object);
  return 0;
}
