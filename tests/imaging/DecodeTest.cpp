// Real pictures of every supported form decode to the right size and pixels.
#include <png.h>

#include <cstdlib>

#include "ImagingTest.h"

namespace {

const TwoTone kPicture{40, 24, {200, 40, 30, 255}, {20, 90, 220, 255}};

void ExpectNear(Rgba actual, Rgba expected, int tolerance) {
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.g, expected.g, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
  EXPECT_EQ(actual.a, expected.a);
}

// Checks the size and one pixel well inside each half (away from the seam,
// where lossy coding blurs the tones).
void ExpectPicture(const ImportResult& result, const TwoTone& picture, int tolerance) {
  ASSERT_EQ(result.status, noErr);
  ASSERT_NE(result.image, nullptr);
  EXPECT_EQ(CGImageGetWidth(result.image), static_cast<size_t>(picture.width));
  EXPECT_EQ(CGImageGetHeight(result.image), static_cast<size_t>(picture.height));
  ExpectNear(PixelAt(result.image, 2, 2), picture.left, tolerance);
  ExpectNear(PixelAt(result.image, picture.width - 3, picture.height - 3), picture.right,
             tolerance);
}

struct JpegCase {
  const char* name;
  JpegKind kind;
  TwoTone picture;
};

void PrintTo(const JpegCase& c, std::ostream* os) {
  *os << c.name;
}

class JpegDecodeTest : public ImagingTest, public ::testing::WithParamInterface<JpegCase> {};

TEST_P(JpegDecodeTest, DecodesToRgba) {
  const JpegCase& c = GetParam();
  ImportResult result = ImportFile(scratch.Write("picture.jpg", EncodeJpeg(c.picture, c.kind)));
  ExpectPicture(result, c.picture, 6);
  CGImageRelease(result.image);
}

const TwoTone kGreyPicture{40, 24, {60, 60, 60, 255}, {230, 230, 230, 255}};

INSTANTIATE_TEST_SUITE_P(Forms, JpegDecodeTest,
                         ::testing::Values(JpegCase{"Baseline", JpegKind::Baseline, kPicture},
                                           JpegCase{"Progressive", JpegKind::Progressive, kPicture},
                                           JpegCase{"Grayscale", JpegKind::Grayscale, kGreyPicture},
                                           JpegCase{"AdobeCmyk", JpegKind::AdobeCmyk, kPicture},
                                           JpegCase{"ArithmeticProgressive",
                                                    JpegKind::ArithmeticProgressive, kPicture}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PngCase {
  const char* name;
  PngForm form;
  TwoTone picture;
};

void PrintTo(const PngCase& c, std::ostream* os) {
  *os << c.name;
}

class PngDecodeTest : public ImagingTest, public ::testing::WithParamInterface<PngCase> {};

TEST_P(PngDecodeTest, DecodesToRgbaExactly) {
  const PngCase& c = GetParam();
  ImportResult result = ImportFile(scratch.Write("picture.png", EncodePng(c.picture, c.form)));
  ExpectPicture(result, c.picture, 0);
  CGImageRelease(result.image);
}

// Tones each form can hold exactly: two greys for grey forms (multiples of
// 17 for 4 bits, black and white for 1 bit), alpha only where there is one.
const TwoTone kOpaque{13, 7, {200, 40, 30, 255}, {20, 90, 220, 255}};
const TwoTone kTranslucent{13, 7, {200, 40, 30, 128}, {20, 90, 220, 0}};
const TwoTone kBlackWhite{13, 7, {0, 0, 0, 255}, {255, 255, 255, 255}};
const TwoTone kGrey4{13, 7, {51, 51, 51, 255}, {204, 204, 204, 255}};
const TwoTone kGreys{13, 7, {70, 70, 70, 255}, {180, 180, 180, 255}};
const TwoTone kGreyAlpha{13, 7, {70, 70, 70, 40}, {180, 180, 180, 255}};
const TwoTone kGreyHole{13, 7, {70, 70, 70, 0}, {180, 180, 180, 255}};

INSTANTIATE_TEST_SUITE_P(
    ColourTypes, PngDecodeTest,
    ::testing::Values(
        PngCase{"Gray1", {PNG_COLOR_TYPE_GRAY, 1}, kBlackWhite},
        PngCase{"Gray4", {PNG_COLOR_TYPE_GRAY, 4}, kGrey4},
        PngCase{"Gray8", {PNG_COLOR_TYPE_GRAY, 8}, kGreys},
        PngCase{"Gray16", {PNG_COLOR_TYPE_GRAY, 16}, kGreys},
        PngCase{"Gray8WithTransparentGrey", {PNG_COLOR_TYPE_GRAY, 8, false, 70}, kGreyHole},
        PngCase{"GrayAlpha8", {PNG_COLOR_TYPE_GRAY_ALPHA, 8}, kGreyAlpha},
        PngCase{"Rgb8", {PNG_COLOR_TYPE_RGB, 8}, kOpaque},
        PngCase{"Rgb16", {PNG_COLOR_TYPE_RGB, 16}, kOpaque},
        PngCase{"Rgb8Interlaced", {PNG_COLOR_TYPE_RGB, 8, true}, kOpaque},
        PngCase{"Rgba8", {PNG_COLOR_TYPE_RGB_ALPHA, 8}, kTranslucent},
        PngCase{"Rgba16", {PNG_COLOR_TYPE_RGB_ALPHA, 16}, kTranslucent},
        PngCase{"Palette4WithAlpha", {PNG_COLOR_TYPE_PALETTE, 4}, kTranslucent}),
    [](const auto& info) { return std::string(info.param.name); });

// Text, colour information and a private chunk, some of them damaged, change
// nothing: the pixels and the palette's transparency come out as without them.
TEST_F(ImagingTest, PngAncillaryChunksLeaveThePixelsAlone) {
  Bytes png = EncodePng(kTranslucent, {PNG_COLOR_TYPE_PALETTE, 8});
  const char text[] = "Comment\0Velmara splash";
  png = WithPngChunk(png, "tEXt", Bytes(text, text + sizeof text - 1));
  png = WithPngChunk(png, "zTXt", Bytes{'C', 0, 0, 'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'});
  png = WithPngChunk(png, "gAMA", Bytes{0, 0, 0xB1, 0x8F});
  png = WithPngChunk(png, "sRGB", Bytes{0, 0, 0, 0, 0, 0});  // one byte too many
  png = WithPngChunk(png, "vlMr", Bytes(100, 0x56));
  ImportResult result = ImportFile(scratch.Write("picture.png", png));
  ExpectPicture(result, kTranslucent, 0);
  CGImageRelease(result.image);
}

// A one-bit picture of one tone is about as dense as a PNG gets: its pixels
// are far more than its bytes, and it still decodes.
TEST_F(ImagingTest, TheDensestPngStillDecodes) {
  const TwoTone black{4096, 4096, {0, 0, 0, 255}, {0, 0, 0, 255}};
  Bytes png = EncodePng(black, {PNG_COLOR_TYPE_GRAY, 1});
  ASSERT_GT(size_t{4096} * 4096 / png.size(), 4000u);
  ImportResult result = ImportFile(scratch.Write("black.png", png));
  ExpectPicture(result, black, 0);
  CGImageRelease(result.image);
}

TEST_F(ImagingTest, PicksTheDecoderByTheBytesNotTheName) {
  ImportResult png =
      ImportFile(scratch.Write("really-a-png.jpg", EncodePng(kOpaque, {PNG_COLOR_TYPE_RGB, 8})));
  ExpectPicture(png, kOpaque, 0);
  ImportResult jpeg =
      ImportFile(scratch.Write("really-a-jpeg.png", EncodeJpeg(kPicture, JpegKind::Baseline)));
  ExpectPicture(jpeg, kPicture, 6);
  CGImageRelease(png.image);
  CGImageRelease(jpeg.image);
}

TEST_F(ImagingTest, TheBundledSplashDecodes) {
  ImportResult result =
      ImportFile(UPDATE_SOURCE_DIR "/resources/bundle/Contents/Resources/Splash.jpg");
  ASSERT_EQ(result.status, noErr);
  EXPECT_EQ(CGImageGetWidth(result.image), 440u);
  EXPECT_EQ(CGImageGetHeight(result.image), 180u);
  // The top of the sky is a deep blue.
  Rgba sky = PixelAt(result.image, 5, 2);
  EXPECT_GT(sky.b, sky.r);
  EXPECT_EQ(sky.a, 255);
  CGImageRelease(result.image);
}

}  // namespace
