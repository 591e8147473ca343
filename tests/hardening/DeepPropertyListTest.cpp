// Property lists nested far deeper than any real one. libplist follows nesting
// by recursion and overflows its stack on such files (100,000 levels in a
// 700 KB binary list, 300,000 in an XML one), so the readers must refuse them
// before libplist sees them: an Info.plist or strings table of that kind reads
// as absent, and nothing crashes.
#include <CoreFoundation/CFBundle.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CFURLInternal.h"
#include "Hardening.h"
#include "InfoPlist.h"
#include "PropertyList.h"
#include "StringsTable.h"

namespace {

enum class Form { kXML, kBinary };

// <dict> first:value first, "Deep": <array> nested `depth` times around a string.
std::string DeepXML(std::string_view firstKey, std::string_view firstValue, size_t depth) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>";
  xml += firstKey;
  xml += "</key><string>";
  xml += firstValue;
  xml += "</string><key>Deep</key>";
  xml.reserve(xml.size() + depth * 15 + 64);
  for (size_t i = 0; i < depth; ++i) xml += "<array>";
  xml += "<string>deep</string>";
  for (size_t i = 0; i < depth; ++i) xml += "</array>";
  xml += "</dict></plist>\n";
  return xml;
}

// The same in the binary form: a dictionary of two entries, then a chain of
// one-element arrays, each referring to the next, ending in a string.
std::string DeepBinary(std::string_view firstKey, std::string_view firstValue, size_t depth) {
  auto asciiString = [](std::string_view text) {
    std::string object;
    if (text.size() < 15) {
      object += static_cast<char>(0x50 | text.size());
    } else {
      object += '\x5F';
      object += '\x10';  // a one-byte integer follows with the length
      object += static_cast<char>(text.size());
    }
    object += text;
    return object;
  };
  const size_t count = 4 + depth + 1;
  const size_t refSize = count <= 0xFF ? 1 : count <= 0xFFFF ? 2 : count <= 0xFFFFFF ? 3 : 4;
  auto bigEndian = [](std::string& out, uint64_t value, size_t size) {
    for (size_t k = size; k-- > 0;) out += static_cast<char>(value >> (8 * k) & 0xFF);
  };

  std::string body = "bplist00";
  std::vector<uint64_t> offsets;
  auto add = [&](const std::string& object) {
    offsets.push_back(body.size());
    body += object;
  };
  std::string dict = "\xD2";
  for (uint64_t ref : {1, 2, 3, 4}) bigEndian(dict, ref, refSize);  // keys 1, 2; values 3, 4
  add(dict);
  add(asciiString(firstKey));
  add(asciiString("Deep"));
  add(asciiString(firstValue));
  for (size_t i = 0; i < depth; ++i) {
    std::string array = "\xA1";
    bigEndian(array, 4 + i + 1, refSize);
    add(array);
  }
  add(asciiString("deep"));

  const uint64_t tableOffset = body.size();
  const size_t offsetSize = tableOffset <= 0xFF ? 1 : tableOffset <= 0xFFFF ? 2 : 3;
  for (uint64_t offset : offsets) bigEndian(body, offset, offsetSize);
  body.append(6, '\0');
  body += static_cast<char>(offsetSize);
  body += static_cast<char>(refSize);
  bigEndian(body, count, 8);
  bigEndian(body, 0, 8);  // the top object
  bigEndian(body, tableOffset, 8);
  return body;
}

std::string Deep(Form form, std::string_view key, std::string_view value, size_t depth) {
  return form == Form::kXML ? DeepXML(key, value, depth) : DeepBinary(key, value, depth);
}

struct DepthCase {
  const char* name;
  Form form;
  size_t depth;
  bool readable;
};

void PrintTo(const DepthCase& c, std::ostream* os) {
  *os << c.name;
}

class DeepPropertyListTest : public HardeningTest, public ::testing::WithParamInterface<DepthCase> {
 protected:
  // A bundle holding the list as its Info.plist, and another as its strings table.
  CFBundleRef MakeBundle(const std::string& info, const std::string& strings) {
    WriteFile(scratch.path() + "/Game.app/Contents/Info.plist", info);
    WriteFile(scratch.path() + "/Game.app/Contents/Resources/English.lproj/Localizable.strings",
              strings);
    CFURLRef url = host::URLCreateWithPOSIXPath((scratch.path() + "/Game.app").c_str(), true);
    CFBundleRef bundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    return bundle;
  }

  ScratchFolder scratch;
};

TEST_P(DeepPropertyListTest, TooDeepReadsAsAbsent) {
  const DepthCase& c = GetParam();
  std::string info = Deep(c.form, "CFBundleVersion", "1.0.6", c.depth);
  std::string strings = Deep(c.form, "Greeting", "Hello", c.depth);

  plist_t parsed = host::ParsePropertyList(info);
  EXPECT_EQ(parsed != nullptr, c.readable);
  if (parsed != nullptr) plist_free(parsed);

  CFBundleRef bundle = MakeBundle(info, strings);
  ASSERT_NE(bundle, nullptr);
  CFTypeRef version = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleVersion"));
  EXPECT_EQ(version != nullptr, c.readable);
  if (version != nullptr) {
    ASSERT_EQ(CFGetTypeID(version), CFStringGetTypeID());
    EXPECT_TRUE(CFStringEqual(static_cast<CFStringRef>(version), CFSTR("1.0.6")));
  }
  EXPECT_EQ(CFBundleGetVersionNumber(bundle), c.readable ? 0x01068000u : 0u);

  CFStringRef greeting =
      CFBundleCopyLocalizedString(bundle, CFSTR("Greeting"), CFSTR("fallback"), nullptr);
  EXPECT_TRUE(CFStringEqual(greeting, c.readable ? CFSTR("Hello") : CFSTR("fallback")));
  CFRelease(greeting);
  CFRelease(bundle);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, DeepPropertyListTest,
    ::testing::Values(
        // Ordinary nesting reads, so the files below are refused for their depth alone.
        DepthCase{"XMLNested100", Form::kXML, 100, true},
        DepthCase{"BinaryNested100", Form::kBinary, 100, true},
        DepthCase{"XMLNested1000", Form::kXML, 1000, false},
        DepthCase{"BinaryNested1000", Form::kBinary, 1000, false},
        // Under every size cap: refused by the depth check, not by size.
        DepthCase{"XMLNested15000", Form::kXML, 15000, false},
        DepthCase{"BinaryNested30000", Form::kBinary, 30000, false},
        // The files that crash libplist itself.
        DepthCase{"XMLNested300000", Form::kXML, 300000, false},
        DepthCase{"BinaryNested100000", Form::kBinary, 100000, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeepPropertyListSizes, TheCasesAreAsLargeAsClaimed) {
  // The two crashing files are the sizes libplist trips on, and the "under
  // the caps" ones really are under them.
  EXPECT_GT(DeepBinary("CFBundleVersion", "1.0.6", 100000).size(), 650u << 10);
  EXPECT_GT(DeepXML("CFBundleVersion", "1.0.6", 300000).size(), 4u << 20);
  EXPECT_LT(DeepXML("CFBundleVersion", "1.0.6", 15000).size(), kInfoPlistMaxBytes);
  EXPECT_LT(DeepBinary("CFBundleVersion", "1.0.6", 30000).size(), kInfoPlistMaxBytes);
  EXPECT_LT(DeepXML("Greeting", "Hello", 15000).size(), kStringsTableMaxBytes);
}

}  // namespace
