// Strings: encodings in and out, the buffer rule, lengths, constants.
#include <CoreFoundation/CoreFoundation.h>

#include <cstring>

#include "HostTest.h"

namespace {

using StringTest = HostTest;

// Gives a null pointer a visible text, because building a std::string from null is undefined and
// would hide which expectation failed.
std::string Text(CFStringRef string) {
  const char* bytes = CFStringGetCStringPtr(string, kCFStringEncodingUTF8);
  return bytes != nullptr ? bytes : "<null>";
}

TEST_F(StringTest, InvalidUTF8IsRejected) {
  // Decoded loosely, the first two would both give 0x2F, the third U+D800 and the fourth U+110000.
  const char* const bad[] = {
      "\xC0\xAF",          // overlong '/'
      "\xE0\x80\xAF",      // overlong, three bytes
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "abc\xE2\x82",       // cut short
      "\x80",              // a lone continuation byte
      "\xFF",
  };
  for (const char* text : bad) {
    EXPECT_EQ(CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8), nullptr)
        << testing::PrintToString(text);
  }
  CFStringRef good =
      CFStringCreateWithCString(nullptr, "caf\xC3\xA9 \xF0\x9F\x98\x80", kCFStringEncodingUTF8);
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(CFStringGetLength(good), 7);  // the emoji counts two UTF-16 units
  CFRelease(good);
}

TEST_F(StringTest, MacRomanMapsEveryByteAndRoundTrips) {
  std::string all;
  // Starts at 1 because a zero byte would end the C string; that leaves 255 bytes, one UTF-16 unit
  // each.
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  CFStringRef string = CFStringCreateWithCString(nullptr, all.c_str(), kCFStringEncodingMacRoman);
  ASSERT_NE(string, nullptr);
  EXPECT_EQ(CFStringGetLength(string), 255);
  std::string utf8 = Text(string);
  EXPECT_NE(utf8.find("\xC3\x84"), std::string::npos);      // 0x80 is Ä
  EXPECT_NE(utf8.find("\xE2\x82\xAC"), std::string::npos);  // 0xDB is the euro sign
  EXPECT_NE(utf8.find("\xEF\xA3\xBF"), std::string::npos);  // 0xF0 is U+F8FF
  // Room for exactly 255 bytes and the terminator. The call is asserted because a failed one would
  // leave the array uninitialised for the comparison.
  char back[256];
  ASSERT_TRUE(CFStringGetCString(string, back, sizeof back, kCFStringEncodingMacRoman));
  EXPECT_EQ(std::string(back), all);
  CFRelease(string);

  // Text without a Mac Roman form is refused and leaves the buffer alone.
  CFStringRef cjk = CFStringCreateWithCString(nullptr, "\xE6\x97\xA5", kCFStringEncodingUTF8);
  char buffer[8] = "keep";
  EXPECT_FALSE(CFStringGetCString(cjk, buffer, sizeof buffer, kCFStringEncodingMacRoman));
  EXPECT_STREQ(buffer, "keep");
  CFRelease(cjk);
}

TEST_F(StringTest, ASCIIRefusesHighBytesBothWays) {
  EXPECT_EQ(CFStringCreateWithCString(nullptr, "caf\xC3\xA9", kCFStringEncodingASCII), nullptr);
  // The same text is accepted as UTF-8, so the refusal that follows comes from the conversion out,
  // not from making the string.
  CFStringRef accented = CFStringCreateWithCString(nullptr, "caf\xC3\xA9", kCFStringEncodingUTF8);
  char buffer[16];
  EXPECT_FALSE(CFStringGetCString(accented, buffer, sizeof buffer, kCFStringEncodingASCII));
  CFRelease(accented);
  EXPECT_EQ(CFStringCreateWithCString(nullptr, "x", 0x1234), nullptr);  // unknown encoding
}

TEST_F(StringTest, GetCStringNeedsRoomForTheTerminator) {
  CFStringRef string = CFStringCreateWithCString(nullptr, "h\xC3\xA9llo", kCFStringEncodingUTF8);
  // The accented letter takes two bytes in UTF-8 and one in Mac Roman, hence 6 and 5 for five
  // characters. Neither count includes the terminator.
  const size_t utf8Bytes = 6, romanBytes = 5;
  struct Case {
    CFStringEncoding encoding;
    size_t size;
    bool fits;
  } const cases[] = {
      {kCFStringEncodingUTF8, utf8Bytes + 1, true},
      {kCFStringEncodingUTF8, utf8Bytes, false},
      {kCFStringEncodingMacRoman, romanBytes + 1, true},
      {kCFStringEncodingMacRoman, romanBytes, false},
  };
  for (const Case& c : cases) {
    char buffer[16];
    // The marker shows which bytes were touched. With UTF-8 and size 7, the terminator lands at
    // index 6 and index 7 must still hold the marker.
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(CFStringGetCString(string, buffer, c.size, c.encoding), c.fits) << c.size;
    if (c.fits) {
      EXPECT_EQ(strlen(buffer), c.size - 1);
      EXPECT_EQ(buffer[c.size], '#');  // nothing written past the size given
    } else {
      // A refused call must not leave even a partial prefix. The length is passed because the
      // buffer has no terminator.
      EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '#'));
    }
  }
  CFRelease(string);
}

TEST_F(StringTest, ConstantsAreSharedImmortalAndUncounted) {
  CFStringRef a = CFSTR("Problem");
  EXPECT_EQ(a, CFSTR("Problem"));
  EXPECT_NE(a, CFSTR("problem"));
  // Two releases against one later retain would destroy a counted object; the constant must still
  // be readable afterwards.
  CFRelease(a);
  CFRelease(a);
  CFRetain(a);
  EXPECT_EQ(Text(a), "Problem");
  EXPECT_EQ(CFGetTypeID(a), CFStringGetTypeID());

  CFStringRef made = CFStringCreateWithCString(nullptr, "Problem", kCFStringEncodingUTF8);
  // Only the created string is counted, although the constant with equal text exists too.
  EXPECT_EQ(host::LiveObjectCount("CFString"), 1);
  EXPECT_TRUE(CFStringEqual(a, made));
  EXPECT_EQ(CFGetRetainCount(made), 1);
  CFRetain(made);
  EXPECT_EQ(CFGetRetainCount(made), 2);
  CFRelease(made);
  // Balances the creation, after the release above balanced the retain. Without both, the
  // fixture's live count would fail the test.
  CFRelease(made);
  CFRelease(nullptr);
}

}  // namespace
