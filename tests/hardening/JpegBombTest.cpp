// A decompression bomb: a progressive JPEG of under a kilobyte whose frame
// header claims 30000 x 30000 pixels. Decoded, it would take gigabytes for the
// coefficients of every scan and seconds of work; the importer must answer an
// error instead, with no image and without that memory ever being taken.
#include <Carbon/ImageCompression.h>

#include <string>

#include "Faults.h"
#include "IsolatedImport.h"
#include "support/ImageFiles.h"

namespace {

// A small picture in libjpeg's standard progression.
std::string ProgressiveJpeg(int side) {
  images::TwoTone picture{side, side, {200, 90, 30, 255}, {30, 90, 200, 255}};
  images::Bytes bytes = images::EncodeJpeg(picture, images::JpegKind::Progressive);
  return std::string(bytes.begin(), bytes.end());
}

// The offset of the progressive frame header (SOF2), or npos.
size_t ProgressiveFrameHeader(const std::string& jpeg) {
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF &&
        static_cast<unsigned char>(jpeg[i + 1]) == 0xC2) {
      return i;
    }
  }
  return std::string::npos;
}

// The same bytes, the frame header claiming width x height.
std::string Claiming(const std::string& jpeg, unsigned width, unsigned height) {
  images::Bytes claimed =
      images::WithJpegSize(images::Bytes(jpeg.begin(), jpeg.end()), static_cast<uint16_t>(width),
                           static_cast<uint16_t>(height));
  return std::string(claimed.begin(), claimed.end());
}

struct Import {
  OSStatus status = noErr;
  size_t width = 0;
  size_t height = 0;
};

// The whole chain the updater runs over its splash picture; releases all.
Import ImportFile(const std::string& path) {
  images::ImportResult imported = images::ImportFile(path);
  Import result;
  result.status = imported.status;
  if (imported.image != nullptr) {
    result.width = CGImageGetWidth(imported.image);
    result.height = CGImageGetHeight(imported.image);
    CGImageRelease(imported.image);
  }
  return result;
}

class JpegBombTest : public ImportHardeningTest {
 protected:
  ScratchFolder scratch;
};

TEST_F(JpegBombTest, TheBombIsSmallAndProgressive) {
  std::string bomb = Claiming(ProgressiveJpeg(40), 30000, 30000);
  ASSERT_NE(ProgressiveFrameHeader(bomb), std::string::npos);
  EXPECT_GT(bomb.size(), 400u);
  EXPECT_LT(bomb.size(), 1500u);
}

TEST_F(JpegBombTest, TheSamePictureAtItsTrueSizeImports) {
  std::string path = scratch.path() + "/true.jpg";
  WriteFile(path, ProgressiveJpeg(40));
  Import result = ImportFile(path);
  EXPECT_EQ(result.status, noErr);
  EXPECT_EQ(result.width, 40u);
  EXPECT_EQ(result.height, 40u);
}

TEST_F(JpegBombTest, ClaimingThirtyThousandSquareIsRefusedWithoutTheMemory) {
  std::string path = scratch.path() + "/Splash.jpg";
  WriteFile(path, Claiming(ProgressiveJpeg(40), 30000, 30000));
  IsolatedImport result = ImportInChild(path);
  ASSERT_TRUE(result.finished) << "the import crashed";
  EXPECT_EQ(result.status, codecBadDataErr);
  EXPECT_EQ(result.width, 0u);
  EXPECT_LT(result.grownKilobytes, 64 << 10) << "refused only after taking over 64 MB";
}

}  // namespace
