// A nib file is read and parsed once for the process: opening it again takes
// the parsed nib, until the file on disk is no longer the one that was read.
#include "FrameworkTest.h"
#include "support/FileTimes.h"
#include "support/Updater.h"
#include "toolbox/NibReader.h"

namespace {

std::string NibWithTitle(const std::string& title) {
  return "<nib><window name=\"Main\" title=\"" + title +
         "\" x=\"10\" y=\"10\" width=\"200\" height=\"100\"/></nib>";
}

std::string WindowTitleFromNib() {
  IBNibRef nib = nullptr;
  WindowRef window = nullptr;
  if (CreateNibReference(CFSTR("Test"), &nib) != noErr) return "(no nib)";
  OSStatus status = CreateWindowFromNib(nib, CFSTR("Main"), &window);
  DisposeNibReference(nib);
  if (status != noErr) return "(no window)";
  CFStringRef title = nullptr;
  CopyWindowTitleAsCFString(window, &title);
  char text[64] = "";
  if (title != nullptr) CFStringGetCString(title, text, sizeof text, kCFStringEncodingUTF8);
  if (title != nullptr) CFRelease(title);
  DisposeWindow(window);
  return text;
}

class NibCacheTest : public FrameworkTest {
 protected:
  void SetUp() override {
    support::WriteFile(mNibPath, NibWithTitle("First"));
    FrameworkTest::SetUp();
    host::BundleSetMainBundleForTesting((mScratch / "Test.app").c_str());
  }

  support::ScratchDir mScratch;
  fs::path mNibPath = mScratch / "Test.app/Contents/Resources/Test.nib";
};

TEST_F(NibCacheTest, ReadOnceWhileTheFileStaysTheSame) {
  support::LetFileTimesSettle();
  long before = NibFileReadCount();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WindowTitleFromNib(), "First");
  EXPECT_EQ(NibFileReadCount(), before + 1);

  // Rewritten in place, to the same length: its times tell it from the nib read.
  support::WriteFile(mNibPath, NibWithTitle("Other"));
  EXPECT_EQ(WindowTitleFromNib(), "Other");
  EXPECT_EQ(NibFileReadCount(), before + 2);
}

TEST_F(NibCacheTest, AFileChangedAsItIsReadIsReadAgain) {
  long before = NibFileReadCount();
  EXPECT_EQ(WindowTitleFromNib(), "First");
  // Written in the same tick as the first read, perhaps: nothing is trusted.
  support::WriteFile(mNibPath, NibWithTitle("Other"));
  EXPECT_EQ(WindowTitleFromNib(), "Other");
  EXPECT_GE(NibFileReadCount(), before + 2);

  fs::remove(mNibPath);
  EXPECT_EQ(WindowTitleFromNib(), "(no nib)");
}

}  // namespace
