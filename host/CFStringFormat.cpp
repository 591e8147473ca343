// The format engine behind CFStringCreateWithFormat. Every argument carries
// the kind the caller passed, so a conversion that does not fit its argument,
// or that asks for an argument beyond the list, fails with a null result
// instead of reading the wrong bytes.
#include <CoreFoundation/CFString.h>

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "CFStringInternal.h"
#include "MacRoman.h"
#include "Unicode.h"

namespace {

// No field may ask for more padding or digits than this.
constexpr long kMaxField = 1 << 20;

// How wide the length letters say an integer is. Convert and Unsigned use it to cut a value down,
// since the argument itself carries its integer in a wide field whatever the format says.
enum class Length { kNone, kChar, kShort, kLong };

// One parsed conversion. A width or precision of -1 means none was given, which differs from a
// precision of 0: "%.0s" writes no text, "%s" writes all of it.
struct Directive {
  std::string flags;
  long width = -1;
  long precision = -1;
  Length length = Length::kNone;
  char conversion = 0;
};

// Walks the format once from left to right, building the result in out_. Run copies plain text and
// hands each '%' to Conversion, which fills a Directive, picks an argument and lets Convert check
// its kind and write it. The parsing helpers take the read index by reference and move it past
// what they accept. A false from one of them ends the run, so a half-built text is not returned.
class Formatter {
 public:
  // The format is viewed and the arguments are pointed to, not copied, so both must outlive the
  // Formatter. A negative count becomes 0, which makes the first directive that wants an argument
  // fail.
  Formatter(std::string_view format, const CFFormatArgument* arguments, CFIndex count)
      : format_(format), arguments_(arguments), count_(count < 0 ? 0 : count) {}

  // Moves out_ into the result, so a Formatter serves for one run only.
  std::optional<std::string> Run() {
    size_t i = 0;
    while (i < format_.size()) {
      // '%' is a single byte that cannot occur inside a multi-byte UTF-8 sequence, so cutting the
      // format here does not split a character.
      size_t percent = format_.find('%', i);
      if (percent == std::string_view::npos) {
        out_.append(format_.substr(i));
        break;
      }
      out_.append(format_.substr(i, percent - i));
      i = percent + 1;
      if (!Conversion(i)) return std::nullopt;
    }
    return std::move(out_);
  }

 private:
  bool AtEnd(size_t i) const { return i >= format_.size(); }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  // Digits at i, advancing; false when the number overflows the field limit.
  bool Number(size_t& i, long& value) const {
    // With no digits at i the value stays 0 and the call succeeds, which is how "%.f" gets
    // precision 0.
    value = 0;
    while (!AtEnd(i) && IsDigit(format_[i])) {
      value = value * 10 + (format_[i] - '0');
      // Checked after each digit, so value stays small enough not to overflow long: 1048576
      // passes, 1048577 is refused.
      if (value > kMaxField) return false;
      ++i;
    }
    return true;
  }

  // "n$" at i: the 0-based argument index it names. Leaves i alone when the
  // digits there are no position.
  bool Position(size_t& i, std::optional<CFIndex>& index) const {
    // Works on a copy of the index because digits may turn out to be flags or a width. In "%2$s"
    // the index becomes 1 and i moves past the '$'; in "%05d" no '$' follows, so i stays and the
    // caller reads "05" again as flag and width.
    size_t j = i;
    long value;
    if (AtEnd(j) || !IsDigit(format_[j])) return true;
    if (!Number(j, value)) return false;
    if (AtEnd(j) || format_[j] != '$') return true;
    if (value == 0) return false;
    index = value - 1;
    i = j + 1;
    return true;
  }

  const CFFormatArgument* Argument(std::optional<CFIndex> position) {
    // Only a directive without a position moves next_ on. In "%2$d %d" the second directive
    // therefore takes the first argument.
    CFIndex index = position ? *position : next_++;
    if (index < 0 || index >= count_ || arguments_ == nullptr) return nullptr;
    return &arguments_[index];
  }

  // A '*' width or precision: an integer argument.
  bool StarValue(size_t& i, long& value) {
    std::optional<CFIndex> position;
    if (!Position(i, position)) return false;
    const CFFormatArgument* argument = Argument(position);
    if (argument == nullptr) return false;
    long long raw;
    if (argument->kind == CFFormatArgument::kSigned) {
      raw = argument->signedValue;
    } else if (argument->kind == CFFormatArgument::kUnsigned) {
      // Compared while still unsigned, because a huge value could turn negative in the cast and
      // pass for a left-aligned width.
      if (argument->unsignedValue > static_cast<unsigned long long>(kMaxField)) return false;
      raw = static_cast<long long>(argument->unsignedValue);
    } else {
      return false;
    }
    if (raw > kMaxField || raw < -kMaxField) return false;
    value = static_cast<long>(raw);
    return true;
  }

  // Reads the parts in the order printf sets: position, flags, width, precision, length,
  // conversion letter. The stars take their arguments before the value does, so "%*.*f" uses the
  // first for width, the second for precision and the third for the number.
  bool Conversion(size_t& i) {
    std::optional<CFIndex> position;
    if (!Position(i, position)) return false;
    Directive directive;
    while (!AtEnd(i) && std::string_view("-+ #0").find(format_[i]) != std::string_view::npos) {
      directive.flags += format_[i++];
    }
    if (!AtEnd(i) && format_[i] == '*') {
      ++i;
      if (!StarValue(i, directive.width)) return false;
      // A negative star width means left alignment, as in printf: -8 becomes the flag '-' and
      // width 8. Pattern relies on this, since it leaves out a negative width.
      if (directive.width < 0) {
        directive.flags += '-';
        directive.width = -directive.width;
      }
    } else if (!AtEnd(i) && IsDigit(format_[i])) {
      if (!Number(i, directive.width)) return false;
    }
    if (!AtEnd(i) && format_[i] == '.') {
      ++i;
      if (!AtEnd(i) && format_[i] == '*') {
        ++i;
        if (!StarValue(i, directive.precision)) return false;
        if (directive.precision < 0) directive.precision = -1;  // as if omitted
      } else if (!Number(i, directive.precision)) {
        return false;
      }
    }
    if (!LengthModifier(i, directive.length)) return false;
    if (AtEnd(i)) return false;  // a '%' cut short by the end of the format
    directive.conversion = format_[i++];
    // Returns before Argument is called, so "%%" uses up no argument.
    if (directive.conversion == '%') {
      out_ += '%';
      return true;
    }
    const CFFormatArgument* argument = Argument(position);
    if (argument == nullptr) return false;
    return Convert(directive, *argument);
  }

  bool LengthModifier(size_t& i, Length& length) const {
    if (AtEnd(i)) return true;
    // A letter that is no length modifier is not consumed; Conversion reads it next as the
    // conversion itself.
    switch (format_[i]) {
      case 'h':
        ++i;
        length = Length::kShort;
        if (!AtEnd(i) && format_[i] == 'h') {
          ++i;
          length = Length::kChar;
        }
        return true;
      case 'l':
        ++i;
        length = Length::kLong;
        // A second 'l' is skipped without changing the length, since "l" and "ll" are treated
        // alike here.
        if (!AtEnd(i) && format_[i] == 'l') ++i;
        return true;
      case 'q':
      case 'z':
      case 'j':
      case 't':
      case 'L':
        ++i;
        length = Length::kLong;
        return true;
      default:
        return true;
    }
  }

  static std::string Printf(const std::string& pattern, auto value) {
    // The first call only measures. The buffer then gets one byte more for the terminator that
    // snprintf writes, and the final resize drops it again. The pattern must name exactly the type
    // of value, which is why callers pass "lld" or "llu" with long long values.
    int size = snprintf(nullptr, 0, pattern.c_str(), value);
    if (size < 0) return {};
    std::string text(static_cast<size_t>(size) + 1, '\0');
    snprintf(text.data(), text.size(), pattern.c_str(), value);
    text.resize(static_cast<size_t>(size));
    return text;
  }

  // Rebuilds a printf pattern from the parsed parts, with stars already replaced by numbers: flag
  // '-', width 8, precision 3 and "lld" give "%-8.3lld". The length read from the format is not
  // added; the caller puts the one that fits its value into conversion.
  static std::string Pattern(const Directive& directive, const char* conversion) {
    std::string pattern = "%" + directive.flags;
    if (directive.width >= 0) pattern += std::to_string(directive.width);
    if (directive.precision >= 0) pattern += "." + std::to_string(directive.precision);
    return pattern + conversion;
  }

  // Only the precision of a directive: the digits of a number that the flags
  // and width are then applied to by hand.
  static std::string Precision(const Directive& directive, const char* conversion) {
    std::string pattern = "%";
    if (directive.precision >= 0) pattern += "." + std::to_string(directive.precision);
    return pattern + conversion;
  }

  // The digits of a positive number with the sign, padding and alignment that
  // printf gives a signed conversion: '+' or ' ' before it, zeros after the
  // sign for '0' (unless a precision is given), blanks otherwise.
  void SignedText(const Directive& directive, const std::string& digits) {
    auto has = [&](char flag) { return directive.flags.find(flag) != std::string::npos; };
    // '+' wins over ' ' when both are given, as in printf.
    std::string sign = has('+') ? "+" : has(' ') ? " " : "";
    long length = static_cast<long>(sign.size() + digits.size());
    // For 18446744073709551615 with '+' and width 24, the length is 21 and the padding 3.
    size_t padding = directive.width > length ? static_cast<size_t>(directive.width - length) : 0;
    // Tested before '0', so left alignment overrides zero padding.
    if (has('-')) {
      out_ += sign + digits + std::string(padding, ' ');
    } else if (has('0') && directive.precision < 0) {
      out_ += sign + std::string(padding, '0') + digits;
    } else {
      out_ += std::string(padding, ' ') + sign + digits;
    }
  }

  // Text padded and cut by characters, not bytes.
  void AppendText(const Directive& directive, std::string_view utf8) {
    if (directive.precision >= 0) {
      // Each step decodes one code point and moves offset past it, so the cut falls between
      // characters: precision 2 on "héllo" keeps "hé", which is three bytes. Width 4 then adds two
      // blanks.
      size_t offset = 0;
      for (long kept = 0; kept < directive.precision && offset < utf8.size(); ++kept) {
        host::DecodeUTF8(utf8, offset);
      }
      utf8 = utf8.substr(0, offset);
    }
    long characters = static_cast<long>(host::CountCodePoints(utf8));
    long padding = directive.width > characters ? directive.width - characters : 0;
    bool left = directive.flags.find('-') != std::string::npos;
    if (!left) out_.append(static_cast<size_t>(padding), ' ');
    out_.append(utf8);
    if (left) out_.append(static_cast<size_t>(padding), ' ');
  }

  static bool Integer(const CFFormatArgument& argument) {
    return argument.kind == CFFormatArgument::kSigned ||
           argument.kind == CFFormatArgument::kUnsigned;
  }

  bool Convert(const Directive& directive, const CFFormatArgument& argument) {
    switch (directive.conversion) {
      case 'd':
      case 'i':
        if (!Integer(argument)) return false;
        // An unsigned value above LLONG_MAX would come out negative as a long long, so its digits
        // are printed unsigned and SignedText adds the sign and padding. Char and short lengths
        // stay out of this branch because they cut the value down anyway.
        if (argument.kind == CFFormatArgument::kUnsigned && directive.length != Length::kChar &&
            directive.length != Length::kShort &&
            argument.unsignedValue > static_cast<unsigned long long>(LLONG_MAX)) {
          SignedText(directive, Printf(Precision(directive, "llu"), argument.unsignedValue));
        } else {
          long long value = argument.kind == CFFormatArgument::kSigned
                                ? argument.signedValue
                                : static_cast<long long>(argument.unsignedValue);
          // %hhd: the value as the signed char it was passed as.
          if (directive.length == Length::kChar)
            value = static_cast<signed char>(value);  // NOLINT(bugprone-signed-char-misuse)
          if (directive.length == Length::kShort) value = static_cast<short>(value);
          out_ += Printf(Pattern(directive, "lld"), value);
        }
        return true;
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        if (!Integer(argument)) return false;
        unsigned long long value = Unsigned(directive, argument);
        const char conversion[] = {'l', 'l', directive.conversion, '\0'};
        out_ += Printf(Pattern(directive, conversion), value);
        return true;
      }
      case 'c': {
        if (!Integer(argument)) return false;
        auto byte = static_cast<unsigned char>(argument.unsignedValue & 0xFF);
        std::string text;
        // A zero byte adds no text, but the width still applies, so "%3c" gives three blanks.
        if (byte != 0) host::AppendUTF8(text, host::MacRomanToUnicode(byte));
        // The precision is dropped, or "%.0c" would cut the character away.
        AppendText(Directive{directive.flags, directive.width, -1, directive.length, 's'}, text);
        return true;
      }
      case 's': {
        if (argument.kind != CFFormatArgument::kCString || argument.cString == nullptr)
          return false;
        std::string_view bytes(argument.cString);
        // Bytes that are not valid UTF-8 are taken as MacRoman, which keeps out_ well-formed for
        // the string made from it. The test covers the whole text, before any precision cuts it.
        if (host::IsValidUTF8(bytes)) {
          AppendText(directive, bytes);
        } else {
          AppendText(directive, host::MacRomanToUTF8(bytes));
        }
        return true;
      }
      case '@': {
        // A CFTypeRef arrives as a plain pointer: taken only when it is
        // really one of our objects.
        bool object = argument.kind == CFFormatArgument::kObject ||
                      (argument.kind == CFFormatArgument::kPointer &&
                       (argument.pointer == nullptr || host::IsObject(argument.pointer)));
        if (!object) return false;
        // Null is written as text and obeys width and precision like other text.
        if (argument.object == nullptr) {
          AppendText(directive, "(null)");
        } else if (const std::string* text =
                       host::StringGetUTF8(static_cast<CFStringRef>(argument.object))) {
          AppendText(directive, *text);
        } else {
          std::string described = static_cast<const host::Object*>(argument.object)->Describe();
          AppendText(directive,
                     host::IsValidUTF8(described) ? described : host::MacRomanToUTF8(described));
        }
        return true;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A': {
        // An integer argument is refused rather than converted, so "%f" needs a real double.
        if (argument.kind != CFFormatArgument::kDouble) return false;
        // A length such as 'L' is left out of the pattern because the value passed is a double.
        const char conversion[] = {directive.conversion, '\0'};
        out_ += Printf(Pattern(directive, conversion), argument.doubleValue);
        return true;
      }
      case 'p': {
        const void* pointer;
        if (argument.kind == CFFormatArgument::kPointer) {
          pointer = argument.pointer;
        } else if (argument.kind == CFFormatArgument::kObject) {
          pointer = argument.object;
        } else if (argument.kind == CFFormatArgument::kCString) {
          pointer = argument.cString;
        } else {
          return false;
        }
        char text[32];
        // Written by hand so that null gives "0x0" rather than whatever the C library's own %p
        // prints.
        snprintf(text, sizeof text, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(pointer));
        AppendText(Directive{directive.flags, directive.width, -1, directive.length, 's'}, text);
        return true;
      }
      default:
        return false;  // %n and anything unknown
    }
  }

  // The value an unsigned conversion shows: a signed argument wraps at the
  // width the modifier names, as the C library does for an int.
  static unsigned long long Unsigned(const Directive& directive, const CFFormatArgument& argument) {
    unsigned long long value = argument.unsignedValue;
    bool isSigned = argument.kind == CFFormatArgument::kSigned;
    switch (directive.length) {
      case Length::kChar:
        return static_cast<unsigned char>(value);
      case Length::kShort:
        return static_cast<unsigned short>(value);
      case Length::kLong:
        return value;
      case Length::kNone:
        // Makes -1 under "%x" show as ffffffff instead of sixteen digits. A signed value outside
        // the int range is left uncut.
        if (isSigned && argument.signedValue >= INT_MIN && argument.signedValue <= INT_MAX) {
          return static_cast<unsigned int>(argument.signedValue);
        }
        return value;
    }
    return value;
  }

  std::string_view format_;
  const CFFormatArgument* arguments_;
  CFIndex count_;
  // Index of the argument the next directive or star without a position will take.
  CFIndex next_ = 0;
  std::string out_;
};

}  // namespace

// The allocator and the options dictionary are ignored. Null comes back when the format is not a
// string, when a directive fails, or when memory runs out, which is caught here so that bad_alloc
// does not reach the caller.
CFStringRef host::StringCreateWithFormatArguments(CFAllocatorRef, CFDictionaryRef,
                                                  CFStringRef format,
                                                  const CFFormatArgument* arguments,
                                                  CFIndex count) {
  const std::string* text = host::StringGetUTF8(format);
  if (text == nullptr) return nullptr;
  try {
    std::optional<std::string> result = Formatter(*text, arguments, count).Run();
    if (!result) return nullptr;
    return host::StringCreateWithUTF8(std::move(*result));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
