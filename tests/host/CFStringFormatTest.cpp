// The format engine: each conversion with fitting and unfitting arguments,
// positions, flags, and formats that must fail without reading past the list.
#include <CoreFoundation/CoreFoundation.h>

#include <optional>
#include <vector>

#include "CFURLInternal.h"
#include "HostTest.h"

namespace {

using FormatTest = HostTest;

// Reduces a result to something the table can compare: nullopt for a refused format, otherwise the
// text. The constant made from the format is never released, yet the fixture's live count must
// still end at zero.
std::optional<std::string> Format(const char* format, const std::vector<CFFormatArgument>& args) {
  CFStringRef string = host::StringCreateWithFormatArguments(
      nullptr, nullptr, host::StringMakeConstantString(format),
      args.empty() ? nullptr : args.data(), static_cast<CFIndex>(args.size()));
  if (string == nullptr) return std::nullopt;
  // The pointer is into the string object, so the bytes are copied out before the release below.
  std::string text = CFStringGetCStringPtr(string, kCFStringEncodingUTF8);
  CFRelease(string);
  return text;
}

struct Case {
  const char* format;
  // The C++ type of each literal picks the argument's kind: 42 is signed, 42u unsigned, "abc" a C
  // string. The kind must suit the conversion, which is why 42 fails for %s and 3 for %f.
  std::vector<CFFormatArgument> args;
  std::optional<std::string> expected;  // nullopt: the format must fail
};

TEST_F(FormatTest, Table) {
  // Typed as const char* so that the null arrives as a C string; its row must fail, not print a
  // placeholder.
  const char* nullText = nullptr;
  // Narrowing keeps the low bits: 70000 under %hd is 70000 - 65536 = 4464, and 257 under %hhu is
  // 1. A star takes its number from the list ahead of the value, so {4, 7, 2, "abc"} gives width 4
  // to 7 and precision 2 to abc.
  const std::vector<Case> cases = {
      {"Error = %d", {-43}, "Error = -43"},
      {"%i and %d", {7, 8u}, "7 and 8"},
      {"%u %x %X %o", {4294967295u, 255, 255, 8}, "4294967295 ff FF 10"},
      {"%u", {-1}, "4294967295"},  // an int wraps as the C library wraps it
      {"%ld %lld %zu %hd %hhu",
       {123456789012L, -5LL, size_t{9}, 70000, 257},
       "123456789012 -5 9 4464 1"},
      {"[%5d|%-5d|%05d|%+d]", {42, 42, 42, 42}, "[   42|42   |00042|+42]"},
      // Unsigned arguments keep the signed conversion's flags, as printf does.
      {"[%+d|% d|%+5d|%-+5d|%+05d|%+.3d]",
       {42u, 42u, 42u, 42u, 42u, 42u},
       "[+42| 42|  +42|+42  |+0042|+042]"},
      {"[%+llu|%+d|% d]",
       {18446744073709551615ull, 18446744073709551615ull, 9223372036854775808ull},
       "[18446744073709551615|+18446744073709551615| 9223372036854775808]"},
      {"[%+24d|%-+22d|%+022d|%+.21d]",
       {18446744073709551615ull, 18446744073709551615ull, 18446744073709551615ull,
        18446744073709551615ull},
       "[   +18446744073709551615|+18446744073709551615 |+018446744073709551615|"
       "+018446744073709551615]"},
      {"%.3s|%-8s|%8s", {"abcdef", "left", "right"}, "abc|left    |   right"},
      {"%s", {"caf\xC3\xA9"}, "caf\xC3\xA9"},  // UTF-8 stays
      {"%s", {"caf\x8E"}, "caf\xC3\xA9"},      // otherwise Mac Roman
      {"%.3s", {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"}, "\xC3\xA9\xC3\xA9\xC3\xA9"},  // characters
      {"%c%c", {'o', 'k'}, "ok"},
      {"%.2f %g %e", {3.14159, 0.5, 1000.0}, "3.14 0.5 1.000000e+03"},
      {"%@ / %@", {CFSTR("text"), kCFBooleanTrue}, "text / true"},
      {"100%% of %s%%", {"it"}, "100% of it%"},
      {"%2$s %1$s", {"world", "hello"}, "hello world"},
      {"%1$s %1$s", {"twice"}, "twice twice"},
      {"%*d|%.*s", {4, 7, 2, "abc"}, "   7|ab"},
      {"plain", {}, "plain"},
      {"%p", {static_cast<const void*>(nullptr)}, "0x0"},
      // Wrong kinds, missing arguments, unknown or cut-short conversions.
      {"%s", {42}, std::nullopt},
      {"%d", {"text"}, std::nullopt},
      {"%f", {3}, std::nullopt},
      {"%@", {"text"}, std::nullopt},
      {"%s", {nullText}, std::nullopt},
      {"%s %s", {"one"}, std::nullopt},
      {"%d", {}, std::nullopt},
      {"%3$s", {"a", "b"}, std::nullopt},
      {"%0$s", {"a"}, std::nullopt},
      {"%*d", {5}, std::nullopt},
      {"%n", {0}, std::nullopt},
      {"%y", {0}, std::nullopt},
      {"50%", {}, std::nullopt},
      {"50%-5", {1}, std::nullopt},
      {"%99999999999d", {1}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Format(c.format, c.args), c.expected) << c.format;
  }
}

TEST_F(FormatTest, VariadicFormIsTyped) {
  CFStringRef string =
      CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%s is %d, %u"), "Velmara", 106, 3u);
  ASSERT_NE(string, nullptr);
  EXPECT_STREQ(CFStringGetCStringPtr(string, kCFStringEncodingUTF8), "Velmara is 106, 3");
  CFRelease(string);
  // A conversion with no argument and a null format both give null, so neither call leaves
  // anything to release.
  EXPECT_EQ(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%s")), nullptr);
  EXPECT_EQ(CFStringCreateWithFormat(nullptr, nullptr, nullptr, 1), nullptr);
}

TEST_F(FormatTest, ObjectsDescribeThemselves) {
  // The directory flag is what puts the slash at the end of the expected text; the path given has
  // none.
  CFURLRef url = host::URLCreateWithPOSIXPath("/tmp/x", true);
  CFStringRef string = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("<%@>"), url);
  ASSERT_NE(string, nullptr);
  EXPECT_STREQ(CFStringGetCStringPtr(string, kCFStringEncodingUTF8), "<file:///tmp/x/>");
  CFRelease(string);

  // Untyped references are taken for %@ only when they are live objects.
  CFTypeRef untyped = url;
  // The address of a plain int is neither null nor an object, so a null check alone would not pass
  // this test.
  int notAnObject = 0;
  EXPECT_EQ(Format("%@", {untyped}), "file:///tmp/x/");
  EXPECT_EQ(Format("%@", {static_cast<const void*>(&notAnObject)}), std::nullopt);
  CFRelease(url);
  // The pointer that was accepted above now dangles, since the release dropped the URL's only
  // reference. An earlier success must not be remembered for an address.
  EXPECT_EQ(Format("%@", {untyped}), std::nullopt);
}

}  // namespace
