// The strings-table parser over the forms a Localizable.strings may take.
#include <gtest/gtest.h>

#include <string>

#include "StringsTable.h"

namespace {

// Feeds byte strings to host::ParseStringsTable and checks the entries it leaves in a fresh table,
// from quoted and bare text through UTF-16 and XML to broken input. UTF16 builds the two-byte
// inputs: a byte order mark, then each code unit as it stands, so an unpaired surrogate passes
// through for the parser to refuse. Broken text still yields the entries completed before the
// error, while an oversize file yields none.
std::string UTF16(std::u16string_view text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t unit : text) {
    // U+00E9 splits into high 0x00 and low 0xE9: big-endian text gets 00 E9, little-endian E9 00.
    char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

TEST(StringsTable, OldStyleTextWithCommentsAndEscapes) {
  const std::string text =
      "/* A block comment\n   over two lines */\n"
      "\"Problem\" = \"There was a problem.\";  // a line comment\n"
      "MinimumOS = \"Needs 10.5.5\";\n"
      "\"Escapes\" = \"q\\\" b\\\\ n\\n t\\t r\\r u\\U00e9 U\\u20AC o\\101 p\\UD83D\\UDE00\";\n"
      "\"Same\";\n"
      "bare.key-1_x = value2;\n"
      "\"caf\xC3\xA9\" = \"raw UTF-8\";\n";
  StringsTable table;
  EXPECT_TRUE(host::ParseStringsTable(text, table));
  EXPECT_EQ(table["Problem"], "There was a problem.");
  EXPECT_EQ(table["MinimumOS"], "Needs 10.5.5");
  // Octal 101 is 65, the letter A. The escapes D83D and DE00 are a surrogate pair and must join
  // into the single character U+1F600, four bytes in UTF-8, not two characters of three bytes.
  EXPECT_EQ(table["Escapes"], "q\" b\\ n\n t\t r\r u\xC3\xA9 U\xE2\x82\xAC oA p\xF0\x9F\x98\x80");
  EXPECT_EQ(table["Same"], "Same");
  EXPECT_EQ(table["bare.key-1_x"], "value2");
  EXPECT_EQ(table["caf\xC3\xA9"], "raw UTF-8");
  EXPECT_EQ(table.size(), 6u);
}

TEST(StringsTable, EncodingsByByteOrderMark) {
  const std::u16string entry = u"\"Key\" = \"Cl\u00e9 \U0001F600\";";
  const std::string expected = "Cl\xC3\xA9 \xF0\x9F\x98\x80";
  // The emoji takes two UTF-16 units, so both byte orders must also join a surrogate pair. The
  // third input is UTF-8 behind its own three-byte mark, which must not become part of the key.
  for (const std::string& bytes : {UTF16(entry, false), UTF16(entry, true),
                                   std::string("\xEF\xBB\xBF\"Key\" = \"") + expected + "\";"}) {
    StringsTable table;
    EXPECT_TRUE(host::ParseStringsTable(bytes, table));
    EXPECT_EQ(table["Key"], expected);
  }
}

TEST(StringsTable, XMLPropertyListDictionary) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<plist version=\"1.0\"><dict>\n"
      "  <key>InfoText</key><string>Choose &amp; go</string>\n"
      "  <key>Number</key><integer>3</integer>\n"
      "</dict></plist>\n";
  StringsTable table;
  host::ParseStringsTable(xml, table);
  EXPECT_EQ(table["InfoText"], "Choose & go");
  EXPECT_EQ(table.count("Number"), 0u);  // only strings make entries
}

TEST(StringsTable, MalformedInputKeepsWhatCameBefore) {
  struct Case {
    std::string bytes;
    // Entries left in the table although the parse answers false. An entry counts only once its
    // semicolon is read: where "2" has none, b is dropped along with c and 1 remains.
    size_t kept;
  } const cases[] = {
      {"\"a\" = \"1\";\n\"b\" = \"unterminated", 1},
      {"\"a\" = \"1\";\n\"b\" \"2\";", 1},
      {"\"a\" = \"1\";\n/* never closed", 1},
      {"\"a\" = \"1\";\n\"b\" = ;", 1},
      {"\"a\" = \"1\";\n\"b\" = \"2\"\n\"c\" = \"3\";", 1},
      {"\"a\" = \"1\";\n= \"x\";", 1},
      {"\"a\" = \"1\";\n\"b\" = \"\\U\";", 1},
      {"\"a\" = \"1\";\n\"b\" = \"\xFF\";", 1},  // invalid UTF-8
      {"\"a\" = \"1\";\n\"b\" = (\"array\");", 1},
      {UTF16(u"\"a\" = \"1\";\"b\" = \"\xD800\";", false), 1},  // unpaired surrogate
      {"\"a\" = \"1\";\n\"b\" = \"\\", 1},
      {"<?xml version=\"1.0\"?><plist><dict><key>a</key><string>x", 0},
  };
  for (const Case& c : cases) {
    StringsTable table;
    EXPECT_FALSE(host::ParseStringsTable(c.bytes, table)) << c.bytes;
    EXPECT_EQ(table.size(), c.kept) << c.bytes;
    if (c.kept) {
      EXPECT_EQ(table["a"], "1");
    }
  }
}

TEST(StringsTable, OversizeFileIsAnEmptyTable) {
  std::string big = "\"a\" = \"1\";\n";
  // The entry is 11 bytes, so the text ends 11 over the limit. It is well formed and padded only
  // with blanks, so size alone causes the refusal, and even the good first entry is not kept.
  big += std::string(kStringsTableMaxBytes, ' ');
  StringsTable table;
  EXPECT_FALSE(host::ParseStringsTable(big, table));
  EXPECT_TRUE(table.empty());
}

}  // namespace
