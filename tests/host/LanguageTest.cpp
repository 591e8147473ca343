// The language of the texts, by the C library's rule for messages: the
// first of LC_ALL, LC_MESSAGES and LANG that is set is the locale; C and
// POSIX mean English; otherwise LANGUAGE's list comes first. The bundle here
// is French by its development region, so that English is seen to be chosen,
// not fallen back to.
#include <CoreFoundation/CoreFoundation.h>

#include "CFBundleInternal.h"
#include "CFStringInternal.h"
#include "CFURLInternal.h"
#include "host/HostTest.h"

namespace {

struct Settings {
  const char* all;
  const char* messages;
  const char* lang;
  const char* language;
};

struct Case {
  Settings settings;
  const char* expected;  // "en" or "fr"
};

const Case kCases[] = {
    {{"C", nullptr, "fr_FR.UTF-8", nullptr}, "en"},
    {{nullptr, nullptr, "en_US.UTF-8", "fr"}, "fr"},
    {{nullptr, nullptr, "fr_FR.UTF-8", nullptr}, "fr"},
    {{"C", nullptr, "en_US.UTF-8", "fr"}, "en"},  // LANGUAGE is ignored in the C locale
    {{nullptr, nullptr, "POSIX", "fr"}, "en"},
    {{nullptr, nullptr, "C.UTF-8", "fr"}, "en"},
    {{nullptr, nullptr, nullptr, "fr"}, "en"},  // no locale is the C locale
    {{nullptr, "fr_FR.UTF-8", "en_US.UTF-8", nullptr}, "fr"},
    {{"en_GB.UTF-8", "fr_FR.UTF-8", nullptr, nullptr}, "en"},
    {{"", "", "fr_CA.UTF-8", nullptr}, "fr"},               // an empty setting is not set
    {{nullptr, nullptr, "en_US.UTF-8", "de:fr:en"}, "fr"},  // no German here: the next
    {{nullptr, nullptr, "fr_FR.UTF-8", "en_US"}, "en"},
    {{nullptr, nullptr, "fr_FR.UTF-8", ""}, "fr"},
    {{nullptr, nullptr, "de_DE.UTF-8", nullptr}, "fr"},  // neither: the development region
};

std::optional<std::string> Value(const char* value) {
  return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

class LanguageTest : public HostTest {
 protected:
  void SetUp() override {
    std::string resources = scratch_.path() + "/B.app/Contents/Resources/";
    WriteFile(scratch_.path() + "/B.app/Contents/Info.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>CFBundleDevelopmentRegion</key><string>French</string></dict></plist>\n");
    WriteFile(resources + "English.lproj/Localizable.strings", "\"Hello\" = \"Hello\";\n");
    WriteFile(resources + "French.lproj/Localizable.strings", "\"Hello\" = \"Bonjour\";\n");
    CFURLRef url = host::URLCreateWithPOSIXPath((scratch_.path() + "/B.app").c_str(), true);
    bundle_ = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
  }
  void TearDown() override {
    CFRelease(bundle_);
    HostTest::TearDown();
  }

  std::string Hello() {
    CFStringRef text = CFBundleCopyLocalizedString(bundle_, CFSTR("Hello"), nullptr, nullptr);
    const std::string* utf8 = host::StringGetUTF8(text);
    std::string hello = utf8 != nullptr ? *utf8 : "";
    if (text != nullptr) CFRelease(text);
    return hello;
  }

  ScratchFolder scratch_;
  CFBundleRef bundle_ = nullptr;
};

TEST_F(LanguageTest, TheUsualOrderOfTheLocaleSettings) {
  for (const Case& test : kCases) {
    const Settings& s = test.settings;
    SCOPED_TRACE(std::string("LC_ALL=") + (s.all ? s.all : "-") + " LC_MESSAGES=" +
                 (s.messages ? s.messages : "-") + " LANG=" + (s.lang ? s.lang : "-") +
                 " LANGUAGE=" + (s.language ? s.language : "-"));
    ScopedEnv all("LC_ALL", Value(s.all)), messages("LC_MESSAGES", Value(s.messages)),
        lang("LANG", Value(s.lang)), language("LANGUAGE", Value(s.language));
    EXPECT_EQ(Hello(), std::string(test.expected) == "fr" ? "Bonjour" : "Hello");
    // The language the desktop front end gives GTK's own texts.
    EXPECT_EQ(host::BundleLanguageCode(bundle_), test.expected);
  }
}

}  // namespace
