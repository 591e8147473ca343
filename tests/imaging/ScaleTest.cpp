// An image knows its size from the file's header and decodes its pixels only
// when they are asked for, whole or at 1/2, 1/4 or 1/8 of its size.
#include <png.h>

#include <functional>

#include "ImagingTest.h"
#include "imaging/CGImageObject.h"

namespace {

const TwoTone kPicture{40, 24, {200, 40, 30, 255}, {20, 90, 220, 255}};
const TwoTone kTranslucent{40, 24, {200, 40, 30, 128}, {20, 90, 220, 255}};

struct ScaleCase {
  const char* name;
  std::function<Bytes()> bytes;
  TwoTone picture;
  int tolerance;
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
  *os << c.name;
}

class ScaleTest : public ImagingTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ScaleTest, EveryScaleHasItsSizeAndTheTones) {
  const ScaleCase& c = GetParam();
  ImportResult result = ImportFile(scratch.Write("picture", c.bytes()));
  ASSERT_EQ(result.status, noErr);
  for (unsigned scale : {1u, 2u, 4u, 8u}) {
    SCOPED_TRACE(scale);
    size_t width = 0, height = 0;
    const UInt8* rgba = imaging::ImageRGBAAtScale(result.image, scale, &width, &height);
    ASSERT_NE(rgba, nullptr);
    // Rounded up: 40 x 24 is 5 x 3 at 1/8.
    EXPECT_EQ(width, (c.picture.width + scale - 1) / scale);
    EXPECT_EQ(height, (c.picture.height + scale - 1) / scale);
    const UInt8* left = rgba + (height / 2 * width) * 4;
    const UInt8* right = rgba + (height / 2 * width + width - 1) * 4;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(left[i], (&c.picture.left.r)[i], c.tolerance);
      EXPECT_NEAR(right[i], (&c.picture.right.r)[i], c.tolerance);
    }
    EXPECT_EQ(left[3], c.picture.left.a);
    EXPECT_EQ(right[3], c.picture.right.a);
  }
  // The whole picture is the same pixels however it is asked for.
  size_t width = 0, height = 0;
  EXPECT_EQ(imaging::ImageRGBAAtScale(result.image, 1, &width, &height),
            imaging::ImageRGBA(result.image));
  CGImageRelease(result.image);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ScaleTest,
    ::testing::Values(ScaleCase{"BaselineJpeg",
                                [] { return EncodeJpeg(kPicture, JpegKind::Baseline); }, kPicture,
                                8},
                      ScaleCase{"ProgressiveJpeg",
                                [] { return EncodeJpeg(kPicture, JpegKind::Progressive); },
                                kPicture, 8},
                      ScaleCase{"RgbPng",
                                [] {
                                  return EncodePng(kPicture, {PNG_COLOR_TYPE_RGB, 8});
                                },
                                kPicture, 0},
                      ScaleCase{"TranslucentPng",
                                [] {
                                  return EncodePng(kTranslucent, {PNG_COLOR_TYPE_RGB_ALPHA, 8});
                                },
                                kTranslucent, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImagingTest, OnlyTheFourScalesAreMade) {
  ImportResult result =
      ImportFile(scratch.Write("p.jpg", EncodeJpeg(kPicture, JpegKind::Baseline)));
  ASSERT_EQ(result.status, noErr);
  for (unsigned scale : {0u, 3u, 16u}) {
    size_t width = 7, height = 7;
    EXPECT_EQ(imaging::ImageRGBAAtScale(result.image, scale, &width, &height), nullptr) << scale;
    EXPECT_EQ(width, 0u);
    EXPECT_EQ(height, 0u);
  }
  size_t width = 7, height = 7;
  EXPECT_EQ(imaging::ImageRGBAAtScale(nullptr, 1, &width, &height), nullptr);
  EXPECT_EQ(width, 0u);
  CGImageRelease(result.image);
}

// A JPEG whole in its structure whose coded data is nonsense: the image is
// made from its header alone, and has no pixels when they are asked for.
TEST_F(ImagingTest, CodedDataIsReadOnlyWhenDrawn) {
  Bytes jpeg = EncodeJpeg(kPicture, JpegKind::Baseline);
  size_t scan = 0;
  for (size_t i = 2; i + 1 < jpeg.size() && scan == 0; ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) scan = i + 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
  ASSERT_GT(scan, 0u);
  // Stuffed 0xFF bytes: a run of one bits, which no Huffman code is.
  for (size_t i = scan; i + 1 < jpeg.size() - 2; i += 2) {
    jpeg[i] = 0xFF;
    jpeg[i + 1] = 0x00;
  }
  ImportResult result = ImportFile(scratch.Write("nonsense.jpg", jpeg));
  ASSERT_EQ(result.status, noErr);
  EXPECT_EQ(CGImageGetWidth(result.image), 40u);
  EXPECT_EQ(CGImageGetHeight(result.image), 24u);
  EXPECT_EQ(imaging::ImageRGBA(result.image), nullptr);
  size_t width = 0, height = 0;
  EXPECT_EQ(imaging::ImageRGBAAtScale(result.image, 8, &width, &height), nullptr);
  CGImageRelease(result.image);
}

}  // namespace
