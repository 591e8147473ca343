// Bundles made on disk: Info.plist in both forms, versions, localized
// strings by language, resource lookup, package type and creator, and the
// main bundle.
#include <CoreFoundation/CoreFoundation.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>

#include "CFBundleInternal.h"
#include "CFURLInternal.h"
#include "HostTest.h"
#include "support/PropertyListForms.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Copies the string's UTF-8 bytes, so the result outlives a later CFRelease of the CFString. A
// string that gives no direct UTF-8 pointer reads as "<null>", which makes a comparison fail with
// readable text instead of building a std::string from a null pointer.
std::string Text(CFStringRef string) {
  const char* bytes = CFStringGetCStringPtr(string, kCFStringEncodingUTF8);
  return bytes != nullptr ? bytes : "<null>";
}

// Info.plist content as libplist writes it, XML or binary.
std::string InfoPlist(bool binary, const char* version = "1.0.6b2") {
  // The dictionary takes over each value set in it, and the array each item appended to it, so the
  // single plist_free(dict) below releases the whole tree.
  plist_t dict = plist_new_dict();
  plist_dict_set_item(dict, "CFBundleIdentifier", plist_new_string("com.example.velmara"));
  plist_dict_set_item(dict, "CFBundleVersion", plist_new_string(version));
  plist_dict_set_item(dict, "CFBundleDevelopmentRegion", plist_new_string("English"));
  plist_dict_set_item(dict, "CFBundlePackageType", plist_new_string("APPL"));
  plist_dict_set_item(dict, "CFBundleSignature", plist_new_string("Vlmr"));
  // A boolean, an integer and an array sit beside the texts so that the tests can check that each
  // kind keeps its type through either form.
  plist_dict_set_item(dict, "IFPkgFlagInstallFat", plist_new_bool(1));
  plist_dict_set_item(dict, "Count", plist_new_uint(3));
  plist_t array = plist_new_array();
  plist_array_append_item(array, plist_new_string("one"));
  plist_array_append_item(array, plist_new_bool(0));
  plist_dict_set_item(dict, "List", array);
  char* bytes = nullptr;
  uint32_t length = 0;
  if (binary) {
    plist_to_bin(dict, &bytes, &length);
  } else {
    plist_to_xml(dict, &bytes, &length);
  }
  // The length is passed explicitly because the binary form holds NUL bytes, at which a plain C
  // string would end.
  std::string result(bytes, length);
  free(bytes);
  plist_free(dict);
  return result;
}

// A bundle folder X.app with its Info.plist, strings tables and resources.
std::string MakeBundle(const std::string& root, const std::string& infoPlist) {
  std::string bundle = root + "/Velmara.app";
  std::string resources = bundle + "/Contents/Resources/";
  // MainBundleIsTheExecutablesBundle later copies this program into the MacOS folder. Creating it
  // here also makes the bundle folder exist before any file is written.
  fs::create_directories(bundle + "/Contents/MacOS");
  // Empty content means no Info.plist at all, not an empty one;
  // VersionNumberWithoutAPackableVersion relies on this for its third case.
  if (!infoPlist.empty()) WriteFile(bundle + "/Contents/Info.plist", infoPlist);
  WriteFile(resources + "English.lproj/Localizable.strings",
            "\"Problem\" = \"There was a problem.\";\n\"OnlyEnglish\" = \"English only\";\n");
  // The French table is UTF-16, little-endian, with a byte order mark. Its only key is "Problème",
  // with the value "Échec"; it has neither "Problem" nor "OnlyEnglish", so a lookup shows which
  // table answered. The s suffix keeps the embedded NUL bytes, at which a plain literal would be
  // cut.
  WriteFile(resources + "French.lproj/Localizable.strings",
            "\xFF\xFE\"\0P\0r\0o\0b\0l\0\xE8\0m\0e\0\"\0=\0\"\0\xC9\0"
            "c\0h\0e\0c\0\"\0;\0"s);
  WriteFile(resources + "English.lproj/Other.strings", "\"Problem\" = \"Other table\";");
  WriteFile(resources + "Splash.jpg", "plain");
  WriteFile(resources + "French.lproj/Splash.jpg", "french");
  fs::create_directories(resources + "Update (US).pkg/Contents");
  fs::create_directories(resources + "Sub");
  WriteFile(resources + "Sub/Deep.txt", "deep");
  // A link whose target does not exist: ResourceLookup expects it to be found all the same, and
  // not as a folder. Creating the link throws if it is already there, so MakeBundle can run only
  // once in any root; tests that need several bundles use a new ScratchFolder for each.
  fs::create_symlink("nowhere/at/all", resources + "Dangling.pkg");
  return bundle;
}

// The caller owns the bundle returned and must release it. The URL is released at once, since only
// the bundle is needed afterwards. The result is null when CFBundleCreate refuses the path, as
// CreateNeedsAnExistingFolder checks.
CFBundleRef OpenBundle(const std::string& path) {
  CFURLRef url = host::URLCreateWithPOSIXPath(path.c_str(), true);
  CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
  CFRelease(url);
  return bundle;
}

// The base fixture checks that every object a test made was released, so each result of a Create
// or Copy call below needs its CFRelease, while values from Get calls are borrowed from the bundle
// and must not be released.
class BundleTest : public HostTest {
 protected:
  ScratchFolder scratch_;
};

// Runs the same checks on the XML and the binary form: which one is on disk must make no
// difference to any value read.
TEST_F(BundleTest, InfoPlistInBothForms) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "XML");
    ScratchFolder scratch;
    CFBundleRef bundle = OpenBundle(MakeBundle(scratch.path(), InfoPlist(binary)));
    ASSERT_NE(bundle, nullptr);
    // 1.0.6b2 packs into four bytes: 01 for the major version, 06 for minor 0 and fix 6 as one
    // digit each, 60 for the beta stage and 02 for its number.
    EXPECT_EQ(CFBundleGetVersionNumber(bundle), 0x01066002u);
    EXPECT_EQ(Text(CFBundleGetIdentifier(bundle)), "com.example.velmara");
    CFTypeRef fat = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("IFPkgFlagInstallFat"));
    // Compared by pointer: a true value must be the shared kCFBooleanTrue object itself, not
    // merely something equal to it.
    EXPECT_EQ(fat, kCFBooleanTrue);
    EXPECT_TRUE(CFBooleanGetValue(static_cast<CFBooleanRef>(fat)));
    EXPECT_EQ(CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("Missing")), nullptr);
    CFTypeRef count = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("Count"));
    ASSERT_NE(count, nullptr);
    EXPECT_STREQ(host::TypeNameForID(CFGetTypeID(count)), "CFNumber");
    CFTypeRef list = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("List"));
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(host::TypeNameForID(CFGetTypeID(list)), "CFArray");
    // Formatting with %@ reaches into the converted values: the integer prints as 3, and the list
    // as its two items in order, the second a boolean.
    CFStringRef described = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ %@"), count, list);
    EXPECT_EQ(Text(described), "3 (one, false)");
    CFRelease(described);

    // Both the URL and the path come from Copy calls, so both are released here. The path carries
    // no trailing slash although the bundle is a folder.
    CFURLRef url = CFBundleCopyBundleURL(bundle);
    CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
    EXPECT_EQ(Text(path), scratch.path() + "/Velmara.app");
    CFRelease(path);
    CFRelease(url);
    CFRelease(bundle);
  }
}

// Three ways to have no usable version: four number parts, an empty text, and no Info.plist. Each
// gives 0, yet the bundle itself is still created, so a version of 0 does not mean that opening
// failed.
TEST_F(BundleTest, VersionNumberWithoutAPackableVersion) {
  for (const std::string& info : {InfoPlist(false, "1.0.6.1"), InfoPlist(false, ""), ""s}) {
    ScratchFolder scratch;
    CFBundleRef bundle = OpenBundle(MakeBundle(scratch.path(), info));
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(CFBundleGetVersionNumber(bundle), 0u);
    CFRelease(bundle);
  }
}

// The binary form of an XML list, as libplist writes it.
std::string BinaryOf(const std::string& xml) {
  // The root is freed here and the bytes are copied out first, so the caller gets an independent
  // string. Going through libplist lets a test state a value in readable XML and still get the
  // exact binary encoding of it.
  plist_t root = nullptr;
  plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &bytes, &length);
  std::string binary(bytes, length);
  free(bytes);
  plist_free(root);
  return binary;
}

// The same Info.plist, at version 1.0.6, in every form a valid one may take.
TEST_F(BundleTest, InfoPlistInEveryForm) {
  const std::string xml = InfoPlist(false, "1.0.6");
  auto forms = support::TextForms(xml, 1 << 20);  // the last of them above 1 MB
  // This must come before the plain UTF-8 entry is appended: until then forms.back() is the text
  // form above 1 MB, which is the one to convert.
  forms.emplace_back("binary above 1 MB", BinaryOf(forms.back().second));
  forms.emplace_back("UTF-8", xml);
  for (const auto& [form, info] : forms) {
    SCOPED_TRACE(form);
    ScratchFolder scratch;
    std::string path = MakeBundle(scratch.path(), info);
    CFBundleRef bundle = OpenBundle(path);
    ASSERT_NE(bundle, nullptr);
    // With no stage suffix the version counts as a final release, stage byte 80 and number 00, so
    // 1.0.6 gives 0x01068000 where 1.0.6b2 gave 0x01066002.
    EXPECT_EQ(CFBundleGetVersionNumber(bundle), 0x01068000u);
    CFRelease(bundle);
    UInt32 type = 0, creator = 0;
    // A second reader of the same file, which takes a path instead of a bundle. MakeBundle writes
    // no PkgInfo, so the creator can only have come from CFBundleSignature in this form of
    // Info.plist.
    EXPECT_TRUE(host::BundleGetPackageInfoAtPath(path.c_str(), &type, &creator));
    EXPECT_EQ(creator, static_cast<UInt32>('Vlmr'));
  }
}

// Integers and dates read as what they are, or not at all: never as another
// value.
TEST_F(BundleTest, NumbersAndDatesReadRightOrNotAtAll) {
  auto read = [](const std::string& value) -> std::string {
    ScratchFolder scratch;
    std::string info =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>CFBundleVersion</key><string>1.0.6</string><key>V</key>" +
        value + "</dict></plist>\n";
    CFBundleRef bundle = OpenBundle(MakeBundle(scratch.path(), info));
    CFTypeRef found = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("V"));
    std::string text = "<refused>";
    if (found != nullptr) {
      CFStringRef described = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@"), found);
      text = Text(described);
      CFRelease(described);
    } else if (CFBundleGetVersionNumber(bundle) == 0) {
      text = "<file refused>";
    }
    CFRelease(bundle);
    return text;
  };
  // The accepted integers reach both ends of the range, from -2^63 to 2^64 - 1, and the refused
  // ones start one step beyond each end. Dates print as seconds since the start of 2001: 2020
  // begins 6939 days later, and 6939 x 86400 = 599529600; dates before 2001 are negative.
  const std::pair<const char*, const char*> cases[] = {
      {"<integer>42</integer>", "42"},
      {"<integer>-1</integer>", "-1"},
      {"<integer> 7 </integer>", "7"},
      {"<integer>0x10</integer>", "16"},
      {"<integer>9223372036854775807</integer>", "9223372036854775807"},
      {"<integer>9223372036854775808</integer>", "9223372036854775808"},
      {"<integer>18446744073709551615</integer>", "18446744073709551615"},
      {"<integer>-9223372036854775808</integer>", "-9223372036854775808"},
      {"<date>2020-01-01T00:00:00Z</date>", "599529600.000"},
      {"<date>2100-01-01T00:00:00Z</date>", "3124137600.000"},
      {"<date>1900-01-01T00:00:00Z</date>", "-3187296000.000"},
      // Texts libplist would read as another number.
      {"<integer>18446744073709551616</integer>", "<file refused>"},
      {"<integer>99999999999999999999999</integer>", "<file refused>"},
      {"<integer>-9223372036854775809</integer>", "<file refused>"},
      {"<integer>010</integer>", "<file refused>"},
      {"<integer> -5</integer>", "<file refused>"},
      {"<integer>12abc</integer>", "<file refused>"},
  };
  // The value is added to the message because all the cases share this one line.
  for (const auto& [value, expected] : cases) EXPECT_EQ(read(value), expected) << value;

  // The binary form: an unsigned integer from 2^63 up is written in 16 bytes,
  // of which libplist reads only the low 8.
  std::string binary = BinaryOf(
      "<plist><dict><key>CFBundleVersion</key><string>1.0.6</string>"
      "<key>V</key><integer>9223372036854775809</integer></dict></plist>");
  // First the unaltered list, holding 2^63 + 1: it must print as that unsigned number, not as a
  // negative one. This also shows that the refusal below is due to the changed byte alone.
  ScratchFolder scratch;
  CFBundleRef bundle = OpenBundle(MakeBundle(scratch.path(), binary));
  CFStringRef described = CFStringCreateWithFormat(
      nullptr, nullptr, CFSTR("%@"), CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("V")));
  EXPECT_EQ(Text(described), "9223372036854775809");
  CFRelease(described);
  CFRelease(bundle);
  // In a binary list the byte 0x14 marks an integer of 2^4 = 16 bytes, stored with the most
  // significant byte first, so the byte after the marker is the highest.
  size_t wide = binary.find('\x14');
  ASSERT_NE(wide, std::string::npos);
  // The value is now 2^120 + 2^63 + 1. Its low 8 bytes are unchanged, so a reader that looked only
  // at those would still report the old number.
  binary[wide + 1] = '\x01';  // a high byte that libplist would drop
  ScratchFolder other;
  bundle = OpenBundle(MakeBundle(other.path(), binary));
  // The version, though itself intact, reads as 0: the whole list is refused, not just the number
  // that does not fit.
  EXPECT_EQ(CFBundleGetVersionNumber(bundle), 0u);
  CFRelease(bundle);
}

// A plain file, a missing path and a null URL all give null, while a link to a bundle folder opens
// like the folder itself. The null results leave nothing to release.
TEST_F(BundleTest, CreateNeedsAnExistingFolder) {
  std::string bundlePath = MakeBundle(scratch_.path(), InfoPlist(false));
  WriteFile(scratch_.path() + "/file", "x");
  fs::create_directory_symlink(bundlePath, scratch_.path() + "/Link.app");
  EXPECT_EQ(OpenBundle(scratch_.path() + "/file"), nullptr);
  EXPECT_EQ(OpenBundle(scratch_.path() + "/absent"), nullptr);
  EXPECT_EQ(CFBundleCreate(nullptr, nullptr), nullptr);
  CFBundleRef linked = OpenBundle(scratch_.path() + "/Link.app");
  ASSERT_NE(linked, nullptr);
  EXPECT_EQ(CFBundleGetVersionNumber(linked), 0x01066002u);
  CFRelease(linked);
}

TEST_F(BundleTest, LocalizedStringsFollowTheLanguage) {
  CFBundleRef bundle = OpenBundle(MakeBundle(scratch_.path(), InfoPlist(false)));
  ASSERT_NE(bundle, nullptr);
  // Text copies the bytes before the release, so the returned string does not depend on the
  // CFString.
  auto lookup = [&](CFStringRef key, CFStringRef value, CFStringRef table) {
    CFStringRef text = CFBundleCopyLocalizedString(bundle, key, value, table);
    std::string result = text != nullptr ? Text(text) : "<null>";
    CFRelease(text);
    return result;
  };
  struct Case {
    std::optional<std::string> lang;
    std::string problem;
  } const cases[] = {
      {"fr_FR.UTF-8",
       "\xC3\x89"
       "chec"},
      {"fr",
       "\xC3\x89"
       "chec"},
      {std::nullopt, "There was a problem."},
      {"C", "There was a problem."},
      {"de_DE.UTF-8", "There was a problem."},  // no German: the development region
  };
  // "Problème" is a key of the French table only and "Problem" of the English one only. In each
  // language one of the two lookups therefore finds its text and the other must miss.
  for (const Case& c : cases) {
    ScopedLanguage language(c.lang);
    // Outside French the key is missing and no value was given, so the key itself comes back. In
    // French the match also shows that a UTF-8 literal finds a key stored as UTF-16.
    EXPECT_EQ(lookup(CFSTR("Problème"), nullptr, nullptr),
              c.problem == "There was a problem." ? "Problème" : c.problem);
    // Under French the answer is the value passed in, not the English text: a key missing from the
    // chosen language's table is not looked up in the development region's. c.lang is tested
    // before it is dereferenced, since one case has none.
    EXPECT_EQ(lookup(CFSTR("Problem"), CFSTR("Problem"), nullptr),
              c.lang && c.lang->starts_with("fr") ? "Problem" : "There was a problem.");
  }
  {
    // The inner scope ends the LC_ALL setting before the checks below, which expect the English
    // tables.
    ScopedLanguage language(std::nullopt);
    ScopedEnv all("LC_ALL", "fr_FR.UTF-8");  // LC_ALL wins over LANG
    EXPECT_EQ(lookup(CFSTR("Problème"), nullptr, nullptr),
              "\xC3\x89"
              "chec");
  }
  ScopedLanguage language(std::nullopt);
  EXPECT_EQ(lookup(CFSTR("Problem"), nullptr, CFSTR("Other")), "Other table");
  // What a missing key gives depends on the value passed: null or an empty string gives the key,
  // and any other text is returned as it is. A table that does not exist behaves like a missing
  // key.
  EXPECT_EQ(lookup(CFSTR("Absent"), nullptr, nullptr), "Absent");
  EXPECT_EQ(lookup(CFSTR("Absent"), CFSTR(""), nullptr), "Absent");
  EXPECT_EQ(lookup(CFSTR("Absent"), CFSTR("Fallback"), nullptr), "Fallback");
  EXPECT_EQ(lookup(CFSTR("Absent"), nullptr, CFSTR("NoSuchTable")), "Absent");
  // Without a key the result is null even though a value was offered, so there is nothing to
  // release.
  EXPECT_EQ(CFBundleCopyLocalizedString(bundle, nullptr, CFSTR("x"), nullptr), nullptr);
  CFRelease(bundle);
}

// InfoPlist.strings puts Info.plist's texts in the user's language, and
// texts Info.plist lacks; a value of another kind stays what Info.plist says.
TEST_F(BundleTest, InfoPlistStringsLocalizeTextsOnly) {
  std::string path = MakeBundle(scratch_.path(), InfoPlist(false));
  // Written before the bundle is opened. It names one text, one boolean and one number that
  // Info.plist has, and one key that it lacks; only the text and the lacking key may take effect.
  WriteFile(path + "/Contents/Resources/English.lproj/InfoPlist.strings",
            "CFBundleIdentifier = \"localized\";\nIFPkgFlagInstallFat = \"no\";\n"
            "Count = \"many\";\nOnlyHere = \"here\";\n");
  ScopedLanguage language(std::nullopt);
  CFBundleRef bundle = OpenBundle(path);
  ASSERT_NE(bundle, nullptr);
  auto value = [&](CFStringRef key) { return CFBundleGetValueForInfoDictionaryKey(bundle, key); };
  EXPECT_EQ(Text(static_cast<CFStringRef>(value(CFSTR("CFBundleIdentifier")))), "localized");
  EXPECT_EQ(Text(static_cast<CFStringRef>(value(CFSTR("OnlyHere")))), "here");
  // A text that InfoPlist.strings does not mention keeps its value from Info.plist.
  EXPECT_EQ(Text(static_cast<CFStringRef>(value(CFSTR("CFBundleVersion")))), "1.0.6b2");
  EXPECT_EQ(value(CFSTR("IFPkgFlagInstallFat")), kCFBooleanTrue);
  // Stops the test here if the number is missing, because the next line asks for the type of the
  // value.
  ASSERT_NE(value(CFSTR("Count")), nullptr);
  EXPECT_STREQ(host::TypeNameForID(CFGetTypeID(value(CFSTR("Count")))), "CFNumber");
  EXPECT_EQ(value(CFSTR("Missing")), nullptr);
  CFRelease(bundle);
}

// Each bundle holds only one of the two folders and no Info.plist, so neither the other spelling
// nor a development region can supply the answer. A miss would return the key, "Greeting", and
// fail the comparison.
TEST_F(BundleTest, LanguageFoldersByCodeAndRegion) {
  for (const char* folder : {"fr.lproj", "fr_FR.lproj"}) {
    ScratchFolder scratch;
    std::string bundlePath = scratch.path() + "/B.app";
    WriteFile(bundlePath + "/Contents/Resources/" + folder + "/Localizable.strings",
              "Greeting = Bonjour;");
    CFBundleRef bundle = OpenBundle(bundlePath);
    ScopedLanguage language("fr_FR.UTF-8");
    CFStringRef text = CFBundleCopyLocalizedString(bundle, CFSTR("Greeting"), nullptr, nullptr);
    EXPECT_EQ(Text(text), "Bonjour") << folder;
    CFRelease(text);
    CFRelease(bundle);
  }
}

TEST_F(BundleTest, ResourceLookup) {
  std::string bundlePath = MakeBundle(scratch_.path(), InfoPlist(false));
  // The URLs found are compared with the resolved path of the bundle, so the expected prefix is
  // made canonical too.
  std::string resources = fs::canonical(bundlePath).string() + "/Contents/Resources/";
  CFBundleRef created = OpenBundle(bundlePath);
  // The cases cover the order of the search: French.lproj/Splash.jpg wins over the plain
  // Splash.jpg under French, and Localizable.strings is found although it lies only in a language
  // folder. "Splash" with type "jpg" means the same as "Splash.jpg". Deep.txt is found only when
  // its folder "Sub" is named, as the search does not go down into subfolders.
  struct Case {
    std::optional<std::string> lang;
    CFStringRef name, type, subdirectory;
    std::optional<std::string> found;
    bool directory;
  } const cases[] = {
      {std::nullopt, CFSTR("Splash.jpg"), nullptr, nullptr, "Splash.jpg", false},
      {"fr_FR.UTF-8", CFSTR("Splash.jpg"), nullptr, nullptr, "French.lproj/Splash.jpg", false},
      {std::nullopt, CFSTR("Splash"), CFSTR("jpg"), nullptr, "Splash.jpg", false},
      {std::nullopt, CFSTR("Update (US).pkg"), nullptr, nullptr, "Update (US).pkg", true},
      {std::nullopt, CFSTR("Dangling.pkg"), nullptr, nullptr, "Dangling.pkg", false},
      {std::nullopt, CFSTR("Deep.txt"), nullptr, CFSTR("Sub"), "Sub/Deep.txt", false},
      {std::nullopt, CFSTR("Localizable.strings"), nullptr, nullptr,
       "English.lproj/Localizable.strings", false},
      {std::nullopt, CFSTR("Missing.jpg"), nullptr, nullptr, std::nullopt, false},
      {std::nullopt, CFSTR("Deep.txt"), nullptr, nullptr, std::nullopt, false},
  };
  // The main bundle answers from the listing it keeps, any other bundle by
  // looking at each place: the answers are the same.
  host::BundleSetMainBundleForTesting(bundlePath.c_str());
  for (CFBundleRef bundle : {created, CFBundleGetMainBundle()}) {
    SCOPED_TRACE(bundle == created ? "created" : "main");
    for (const Case& c : cases) {
      ScopedLanguage language(c.lang);
      CFURLRef url = CFBundleCopyResourceURL(bundle, c.name, c.type, c.subdirectory);
      // An expected miss must give null, so there is no URL to release before the next case.
      if (!c.found) {
        EXPECT_EQ(url, nullptr) << Text(c.name);
        continue;
      }
      ASSERT_NE(url, nullptr) << Text(c.name);
      EXPECT_EQ(host::URLGetPOSIXPath(url), resources + *c.found);
      EXPECT_EQ(CFURLHasDirectoryPath(url), c.directory) << *c.found;
      CFRelease(url);
    }
  }
  // Takes the test's main bundle away again so that the setting does not last beyond this test.
  // Only the bundle from OpenBundle is owned here and released.
  host::BundleSetMainBundleForTesting(nullptr);
  CFRelease(created);
}

// PkgInfo holds four bytes of type followed by four of creator. Info.plist goes first, and each of
// the two values is filled from PkgInfo separately: Half.app takes FMWK from its Info.plist and
// Half from its PkgInfo, whose XXXX is ignored.
TEST_F(BundleTest, PackageTypeAndCreator) {
  const std::string root = scratch_.path();
  // From Info.plist, which wins over PkgInfo.
  std::string app = MakeBundle(root, InfoPlist(true));
  WriteFile(app + "/Contents/PkgInfo", "APPLxxxx");
  // From PkgInfo alone.
  WriteFile(root + "/Pkg.app/Contents/PkgInfo", "APPLVlm2");
  // Only the type in Info.plist: the creator comes from PkgInfo.
  WriteFile(root + "/Half.app/Contents/Info.plist",
            "<plist><dict><key>CFBundlePackageType</key><string>FMWK</string></dict></plist>");
  WriteFile(root + "/Half.app/Contents/PkgInfo", "XXXXHalf");
  fs::create_directories(root + "/Plain/Contents");
  fs::create_directories(root + "/Folder");
  // A PkgInfo outside Contents/ is not looked at.
  WriteFile(root + "/Loose/PkgInfo", "APPLVlmr");
  // Four bytes give a type but no creator. Such a file counts for nothing, so even the type reads
  // as unknown.
  WriteFile(root + "/Short.app/Contents/PkgInfo", "APPL");
  struct Case {
    const char* folder;
    UInt32 type, creator;
  } const cases[] = {
      {"Velmara.app", 'APPL', 'Vlmr'},       {"Pkg.app", 'APPL', 'Vlm2'},
      {"Half.app", 'FMWK', 'Half'},          {"Plain", 0x3F3F3F3F, 0x3F3F3F3F},
      {"Folder", 0x3F3F3F3F, 0x3F3F3F3F},    {"Loose", 0x3F3F3F3F, 0x3F3F3F3F},
      {"Short.app", 0x3F3F3F3F, 0x3F3F3F3F},
  };
  for (const Case& c : cases) {
    UInt32 type = 0, creator = 0;
    // True means only that the path is a folder. It holds for a folder without any package
    // information too, where both values come back as 0x3F3F3F3F.
    EXPECT_TRUE(host::BundleGetPackageInfoAtPath((root + "/" + c.folder).c_str(), &type, &creator))
        << c.folder;
    EXPECT_EQ(type, c.type) << c.folder;
    EXPECT_EQ(creator, c.creator) << c.folder;
  }
  // Left without values because only the return value is checked for a plain file and a missing
  // path.
  UInt32 type, creator;
  WriteFile(root + "/file", "x");
  EXPECT_FALSE(host::BundleGetPackageInfoAtPath((root + "/file").c_str(), &type, &creator));
  EXPECT_FALSE(host::BundleGetPackageInfoAtPath((root + "/absent").c_str(), &type, &creator));
}

TEST_F(BundleTest, HostileInfoPlistsReadAsAbsent) {
  std::string deep =
      "<?xml version=\"1.0\"?><plist><dict><key>CFBundleVersion</key>"
      "<string>1.0.6</string><key>Deep</key>";
  // The nesting is balanced and the list well formed, with a valid version ahead of it, so only
  // the depth can be the reason for refusing it.
  for (int i = 0; i < 5000; ++i) deep += "<array>";
  for (int i = 0; i < 5000; ++i) deep += "</array>";
  deep += "</dict></plist>";
  std::string huge = InfoPlist(false);
  // Adds one byte more than 16 MB of spaces just after "<dict>", the 6 being the length of that
  // tag. Spaces there are legal XML, so the list is refused for its size and not for its content.
  huge.insert(huge.find("<dict>") + 6, std::string((16 << 20) + 1, ' '));
  // The last of these begins with the signature of a binary list but has no valid content after
  // it, so recognising the form is not enough to accept the file.
  for (const std::string& info : {deep, huge, "not a plist"s, "bplist00garbage"s}) {
    ScratchFolder scratch;
    std::string path = MakeBundle(scratch.path(), info);
    CFBundleRef bundle = OpenBundle(path);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(CFBundleGetVersionNumber(bundle), 0u);
    EXPECT_EQ(CFBundleGetIdentifier(bundle), nullptr);
    CFRelease(bundle);
    UInt32 type, creator;
    // The folder still counts as a package folder when its Info.plist is refused; with no PkgInfo
    // either, the type is the unknown one.
    EXPECT_TRUE(host::BundleGetPackageInfoAtPath(path.c_str(), &type, &creator));
    EXPECT_EQ(type, 0x3F3F3F3Fu);
  }
}

TEST_F(BundleTest, MainBundleForTestingIsImmortal) {
  std::string path = MakeBundle(scratch_.path(), InfoPlist(false));
  host::BundleSetMainBundleForTesting(path.c_str());
  CFBundleRef main = CFBundleGetMainBundle();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(CFBundleGetMainBundle(), main);
  EXPECT_EQ(CFBundleGetVersionNumber(main), 0x01066002u);
  // The main bundle comes from a Get call and is not the caller's to release. The identifier is
  // read after this on purpose, to show that the object is still whole.
  CFRelease(main);  // does nothing
  EXPECT_EQ(Text(CFBundleGetIdentifier(main)), "com.example.velmara");
  host::BundleSetMainBundleForTesting(nullptr);
  // Passing null ends the override, so the next request no longer answers with the test's bundle.
  EXPECT_NE(CFBundleGetMainBundle(), main);
}

// In a copy of this program placed in a bundle, the one test is the probe
// that reports the main bundle; in a normal run there is no such test.
class MainBundleProbe : public ::testing::Test {
 public:
  // Takes the path of the report file, through which the child process hands its answer to
  // MainBundleIsTheExecutablesBundle.
  explicit MainBundleProbe(std::string out) : out_(std::move(out)) {}
  void TestBody() override {
    CFBundleRef main = CFBundleGetMainBundle();
    CFURLRef url = main != nullptr ? CFBundleCopyBundleURL(main) : nullptr;
    WriteFile(out_, url != nullptr ? host::URLGetPOSIXPath(url) : "<none>");
    if (url != nullptr) CFRelease(url);
  }

 private:
  std::string out_;
};

// The initializer of this constant runs before main, so the probe is registered before the tests
// start. The value itself only records whether that was done.
const bool kProbeRegistered = [] {
  const char* out = getenv("HOST_TEST_MAIN_BUNDLE_REPORT");
  if (out == nullptr) return false;
  // The path is copied into a string that the factory below captures by value, because the factory
  // is called later, when the test is run.
  std::string path = out;
  ::testing::RegisterTest("MainBundleProbe", "Report", nullptr, nullptr, __FILE__, __LINE__,
                          [path]() -> MainBundleProbe* { return new MainBundleProbe(path); });
  return true;
}();

TEST_F(BundleTest, MainBundleIsTheExecutablesBundle) {
  std::string bundlePath = MakeBundle(scratch_.path(), InfoPlist(false));
  std::string copy = bundlePath + "/Contents/MacOS/Velmara";
  // On Linux /proc/self/exe links to the running program. Reading the link gives the real file to
  // copy, so that the copy can find itself inside the bundle.
  ASSERT_TRUE(fs::copy_file(fs::read_symlink("/proc/self/exe"), copy));
  std::string report = scratch_.path() + "/report";
  // The variable is set for the child alone, which makes only the copy register the probe, and the
  // filter keeps it from running all the other tests again.
  std::string command = "HOST_TEST_MAIN_BUNDLE_REPORT='" + report + "' '" + copy +
                        "' --gtest_filter=MainBundleProbe.Report >/dev/null 2>&1";
  int status = system(command.c_str());
  // system returns a wait status, so a normal exit and the exit code are checked separately.
  // Stopping here avoids reading a report that may not have been written.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  std::ifstream in(report);
  std::string reported((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The child reports the bundle folder two levels above its executable's own folder,
  // Contents/MacOS, as a resolved path; hence the canonical form on this side.
  EXPECT_EQ(reported, fs::canonical(bundlePath).string());
}

}  // namespace
