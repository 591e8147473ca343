// Property lists that would make libplist recurse too deep or expand too
// far are refused before it sees them; ordinary ones pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PropertyList.h"

namespace {

std::string NestedXML(size_t depth) {
  std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
  for (size_t i = 0; i < depth; ++i) xml += i % 2 ? "<array>" : "<dict><key>k</key>";
  xml += "<string>deep</string>";
  for (size_t i = depth; i-- > 0;) xml += i % 2 ? "</array>" : "</dict>";
  return xml + "</plist>";
}

// A binary list written by hand: every object is an array whose references
// are given (an empty list makes an empty array).
std::string BinaryArrays(const std::vector<std::vector<uint16_t>>& objects) {
  std::string bytes = "bplist00";
  std::vector<uint32_t> offsets;
  for (const auto& refs : objects) {
    offsets.push_back(static_cast<uint32_t>(bytes.size()));
    if (refs.size() < 15) {
      bytes += static_cast<char>(0xA0 | refs.size());
    } else {
      bytes += '\xAF';
      bytes += '\x11';  // a two-byte count follows
      bytes += static_cast<char>(refs.size() >> 8);
      bytes += static_cast<char>(refs.size() & 0xFF);
    }
    for (uint16_t ref : refs) {
      bytes += static_cast<char>(ref >> 8);
      bytes += static_cast<char>(ref & 0xFF);
    }
  }
  uint64_t table = bytes.size();
  for (uint32_t offset : offsets) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(offset >> shift);
  }
  auto put64 = [&](uint64_t value) {
    for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift);
  };
  bytes += std::string(6, '\0');
  bytes += '\x04';  // offset size
  bytes += '\x02';  // reference size
  put64(objects.size());
  put64(0);  // the top object
  put64(table);
  return bytes;
}

std::vector<std::vector<uint16_t>> Chain(size_t depth) {
  std::vector<std::vector<uint16_t>> objects;
  for (size_t i = 0; i + 1 < depth; ++i) objects.push_back({static_cast<uint16_t>(i + 1)});
  objects.push_back({});
  return objects;
}

TEST(PropertyList, XMLNestingLimit) {
  plist_t shallow = host::ParsePropertyList(NestedXML(kPropertyListMaxDepth));
  ASSERT_NE(shallow, nullptr);
  plist_free(shallow);
  EXPECT_EQ(host::ParsePropertyList(NestedXML(kPropertyListMaxDepth + 1)), nullptr);
  EXPECT_EQ(host::ParsePropertyList(NestedXML(100000)), nullptr);
}

TEST(PropertyList, XMLScanIsNotFooledByCommentsOrEmptyElements) {
  // Empty containers and closing tags inside comments neither add nor hide depth.
  std::string wide = "<?xml version=\"1.0\"?><plist><array>";
  for (int i = 0; i < 2000; ++i) wide += "<dict/><array/>";
  wide += "</array></plist>";
  plist_t parsed = host::ParsePropertyList(wide);
  ASSERT_NE(parsed, nullptr);
  EXPECT_EQ(plist_array_get_size(parsed), 4000u);
  plist_free(parsed);

  std::string hidden = NestedXML(kPropertyListMaxDepth + 1);
  std::string closers;
  for (size_t i = 0; i < 600; ++i) closers += "</dict>";
  hidden.insert(hidden.find("<dict>") + 6, "<!-- " + closers + " -->");
  EXPECT_FALSE(host::PropertyListWithinLimits(hidden));
  EXPECT_FALSE(host::PropertyListWithinLimits("<plist><dict><!-- never closed"));
  EXPECT_FALSE(host::PropertyListWithinLimits("<!DOCTYPE plist [ <!ENTITY a \"b\"> ]><plist/>"));
}

TEST(PropertyList, BinaryGraphsAreWalkedBeforeParsing) {
  plist_t fine = host::ParsePropertyList(BinaryArrays(Chain(kPropertyListMaxDepth)));
  ASSERT_NE(fine, nullptr);
  plist_free(fine);
  EXPECT_EQ(host::ParsePropertyList(BinaryArrays(Chain(kPropertyListMaxDepth + 1))), nullptr);
  EXPECT_EQ(host::ParsePropertyList(BinaryArrays(Chain(20000))), nullptr);

  // A cycle, and a reference past the object table.
  EXPECT_EQ(host::ParsePropertyList(BinaryArrays({{1}, {0}})), nullptr);
  EXPECT_EQ(host::ParsePropertyList(BinaryArrays({{0}})), nullptr);
  EXPECT_EQ(host::ParsePropertyList(BinaryArrays({{7}})), nullptr);

  // Forty levels that each reference the next twice expand to 2^40 nodes.
  std::vector<std::vector<uint16_t>> doubling;
  for (uint16_t i = 0; i < 40; ++i) doubling.push_back({uint16_t(i + 1), uint16_t(i + 1)});
  doubling.push_back({});
  EXPECT_EQ(host::ParsePropertyList(BinaryArrays(doubling)), nullptr);

  // Shared objects are fine while the expansion stays small.
  plist_t shared = host::ParsePropertyList(BinaryArrays({{1, 1, 1}, {}}));
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(plist_array_get_size(shared), 3u);
  plist_free(shared);
}

TEST(PropertyList, BinaryStringsWithNULAreRefused) {
  // libplist aborts when asked for a string holding a NUL, so such lists
  // never reach it. A one-element array holding one string object:
  auto withString = [](const std::string& object) {
    std::string bytes = "bplist00";
    bytes += "\xA1\x01";  // array of one reference, to object 1
    std::string offsets = {'\x08', static_cast<char>(10)};
    bytes += object;
    std::string trailer(6, '\0');
    trailer += "\x01\x01";
    trailer += std::string(7, '\0') + '\x02' + std::string(8, '\0') + std::string(7, '\0') +
               static_cast<char>(bytes.size());
    return bytes + offsets + trailer;
  };
  plist_t fine = host::ParsePropertyList(withString("\x52ok"));
  ASSERT_NE(fine, nullptr);
  plist_free(fine);
  EXPECT_EQ(host::ParsePropertyList(withString(std::string("\x52o\0", 3))), nullptr);
  EXPECT_EQ(host::ParsePropertyList(withString(std::string("\x61\0\0", 3))), nullptr);
}

TEST(PropertyList, TruncatedAndCorruptBinaryIsRefused) {
  std::string good = BinaryArrays(Chain(5));
  plist_t whole = host::ParsePropertyList(good);
  ASSERT_NE(whole, nullptr);
  plist_free(whole);
  for (size_t size = 0; size < good.size(); ++size) {
    plist_t parsed = host::ParsePropertyList(good.substr(0, size));
    EXPECT_EQ(parsed, nullptr) << "the first " << size << " of " << good.size() << " bytes";
    if (parsed != nullptr) plist_free(parsed);
  }
  // A changed byte may still make a valid list; none may crash the parser.
  for (size_t at = 8; at < good.size(); ++at) {
    for (unsigned char value : {0x00, 0x0F, 0x7F, 0xAF, 0xDF, 0xFF}) {
      std::string bad = good;
      bad[at] = static_cast<char>(value);
      plist_t parsed = host::ParsePropertyList(bad);
      if (parsed != nullptr) plist_free(parsed);
    }
  }
}

}  // namespace
