// File URLs: normalisation, the directory flag, and paths that are not UTF-8.
#include <CoreFoundation/CoreFoundation.h>
#include <unistd.h>

#include "CFURLInternal.h"
#include "HostTest.h"

namespace {

using URLTest = HostTest;

TEST_F(URLTest, PathsAreMadeAbsoluteAndNormalised) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // Relative rows are expected under the working directory. If that is the root, plain joining
  // would give "//rel/x", so the table treats it apart.
  std::string here = cwd;
  struct Case {
    const char* in;
    std::string out;
  } const cases[] = {
      {"/", "/"},          {"/a/b/", "/a/b"},
      {"//a///b", "/a/b"}, {"/a/./b/../c", "/a/c"},
      {"/../..", "/"},     {"rel/x", here == "/" ? "/rel/x" : here + "/rel/x"},
      {".", here},
  };
  for (const Case& c : cases) {
    CFStringRef in = CFStringCreateWithCString(nullptr, c.in, kCFStringEncodingUTF8);
    // The directory flag is passed as true for each row, so it must hold even where the input has
    // no trailing slash, and "/a/b/" still comes back as "/a/b".
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, in, kCFURLPOSIXPathStyle, true);
    ASSERT_NE(url, nullptr) << c.in;
    EXPECT_TRUE(CFURLHasDirectoryPath(url));
    CFStringRef out = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
    EXPECT_STREQ(CFStringGetCStringPtr(out, kCFStringEncodingUTF8), c.out.c_str()) << c.in;
    EXPECT_STREQ(host::URLGetPOSIXPath(url), c.out.c_str());
    // The copied path belongs to the caller and is released; the pointer from URLGetPOSIXPath is
    // not.
    CFRelease(out);
    CFRelease(url);
    CFRelease(in);
  }
}

TEST_F(URLTest, RefusesWhatHasNoFileURL) {
  EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, CFSTR(""), kCFURLPOSIXPathStyle, false),
            nullptr);
  EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, nullptr, kCFURLPOSIXPathStyle, false), nullptr);
  EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, CFSTR("/a"), 1, false), nullptr);
  // A lone 0xE9 at the end is a cut-short UTF-8 sequence; the same name spelled C3 A9 is accepted
  // next.
  EXPECT_EQ(host::URLCreateWithPOSIXPath("/tmp/caf\xE9", false), nullptr);  // Latin-1 bytes
  CFURLRef file = host::URLCreateWithPOSIXPath("/tmp/caf\xC3\xA9", false);
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(CFURLHasDirectoryPath(file));
  EXPECT_EQ(CFURLCopyFileSystemPath(file, 1), nullptr);
  // A string is no URL.
  EXPECT_EQ(host::URLGetPOSIXPath(reinterpret_cast<CFURLRef>(CFSTR("/x"))), nullptr);
  CFRelease(file);
}

}  // namespace
